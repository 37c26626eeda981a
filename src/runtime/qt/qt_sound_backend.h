#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/qt/clock.h"
#include "runtime/sound_backend.h"
#include "runtime/timed_sound.h"

namespace zorabo {

class SoundOutputModule;

// Sounds through the sound output module (Qt Multimedia), loaded from `outputModule` at the
// first sound. A file name is looked for in each search folder in turn, exactly as
// written; the first file of that name must be a wave file for the open to succeed. A
// sound is loaded when it is opened and plays for the length its header gives: whether
// an output device took it is never waited for, so a missing sound server, or a module
// that cannot be loaded, costs nothing but the sound.
class QtSoundBackend : public SoundBackend {
  public:
    QtSoundBackend(const std::filesystem::path& outputModule,
                   std::vector<std::filesystem::path> searchFolders,
                   MillisecondClock now = millisecondsOf(systemClock()));

    [[nodiscard]] std::unique_ptr<Sound> open(const std::string& fileName) override;

  private:
    [[nodiscard]] std::optional<std::filesystem::path> locate(const std::string& fileName) const;

    std::shared_ptr<SoundOutputModule> output_;
    std::vector<std::filesystem::path> searchFolders_;
    MillisecondClock now_;
};

}  // namespace zorabo
