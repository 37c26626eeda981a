// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace zorabo {

// Error numbers of the runtime's error report.
namespace error_number {
inline constexpr int kInvalidCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kTypeMismatch = 13;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kFileAccess = 75;
inline constexpr int kInvalidValue = 380;
inline constexpr int kNoSuchControl = 730;
}  // namespace error_number

// An unhandled error of the program: it ends the program with the error report.
// `position` names where it happened (a procedure or a step of start-up); the runtime
// fills it in with the running procedure when the thrower did not.
class RuntimeError : public std::runtime_error {
  public:
    RuntimeError(int number, const std::string& detail, std::string position = {})
        : std::runtime_error(detail), number_(number), position_(std::move(position)) {}

    [[nodiscard]] int number() const { return number_; }
    [[nodiscard]] const std::string& position() const { return position_; }
    void setPosition(std::string position) { position_ = std::move(position); }

  private:
    int number_;
    std::string position_;
};

// Thrown by FormsRuntime::endProgram: unwinds the program to the runtime's top level.
struct ProgramEnd {
    int exitCode = 0;
};

}  // namespace zorabo
