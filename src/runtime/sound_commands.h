#pragma once

#include <map>
#include <memory>
#include <string>

#include "runtime/sound_backend.h"
#include "text/cp932.h"

namespace zorabo {

// The textual sound commands of the program ("open F alias A", "play A from 0",
// "status A mode", "stop A", "close all") over a backend. Aliases are program-wide; each
// device keeps the answer of its last command, empty when it gave none or failed.
// No command ever raises an error.
class SoundCommands {
  public:
    explicit SoundCommands(SoundBackend& backend) : backend_(backend) {}

    void send(int device, const Cp932& command);
    [[nodiscard]] Cp932 answer(int device) const;

  private:
    SoundBackend& backend_;
    std::map<std::string, std::unique_ptr<Sound>> aliases_;
    std::map<int, Cp932> answers_;
};

}  // namespace zorabo
