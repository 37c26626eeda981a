// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace zorabo::scenario {

// A script that cannot be read: the line and what was wrong ("expected ..., got ...").
class ScriptError : public std::runtime_error {
  public:
    ScriptError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    [[nodiscard]] int line() const { return line_; }

  private:
    int line_;
};

}  // namespace zorabo::scenario
