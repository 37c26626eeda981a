// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/system_clock.h"
#include "platform/sound_backend.h"
#include "platform/timed_sound.h"

namespace zorabo {

class EventSoundPlayer;

// Sounds through the sound server (see SoundServerConnection). A file name is looked for in
// each search folder in turn, exactly as written; the first file of that name must be a wave
// file for the open to succeed. The file is held open from then on and handed to the sound
// server by its descriptor, so neither a folder name that is not UTF-8 nor a folder renamed
// later keeps it from sounding.
//
// A sound plays for the length its header gives, by the clock given: whether the sound
// server took it is never waited for. The server is spoken to on a thread of its own,
// connected when the first sound is opened and again after it went away. A missing, starting
// or stalled server costs the cues that fall due meanwhile and never a tick; a cue that the
// server takes more than half a second late by the clock given is not heard. The clock is
// read on that thread too.
class EventSoundBackend : public SoundBackend {
  public:
    explicit EventSoundBackend(std::vector<std::filesystem::path> searchFolders,
                               MillisecondClock now = millisecondsOf(systemClock()));
    ~EventSoundBackend() override;

    [[nodiscard]] std::unique_ptr<Sound> open(const std::string& fileName) override;

  private:
    [[nodiscard]] std::optional<std::filesystem::path> locate(const std::string& fileName) const;

    std::shared_ptr<EventSoundPlayer> player_;
    std::uint32_t lastId_ = 0;  // the sounds' numbers with the player
    std::vector<std::filesystem::path> searchFolders_;
    MillisecondClock now_;
};

}  // namespace zorabo
