// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound_backend.h"
#include "text/cp932.h"

namespace zorabo {

// The textual sound commands of the program ("open F alias A", "play A from 0",
// "status A mode", "stop A", "close all") over a backend. Aliases are program-wide; each
// device keeps the answer of its last command, empty when it gave none or failed.
// Words are separated by blanks; keywords and aliases are matched without regard to
// case, file names exactly. No command ever raises an error.
class SoundCommands {
  public:
    explicit SoundCommands(SoundBackend& backend) : backend_(backend) {}

    void send(int device, const Cp932& command);
    [[nodiscard]] Cp932 answer(int device) const;

  private:
    // Carries out one command and gives its answer; empty when it has none or failed.
    [[nodiscard]] std::string carryOut(const std::vector<std::string>& words);
    [[nodiscard]] Sound* find(const std::string& alias) const;

    SoundBackend& backend_;
    std::map<std::string, std::unique_ptr<Sound>> aliases_;  // by case-folded alias
    std::map<int, Cp932> answers_;                           // no entry: empty
};

}  // namespace zorabo
