#include "runtime/qt/qt_sound_backend.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>
#include <chrono>
#include <memory>
#include <system_error>
#include <utility>

#include "runtime/wave_info.h"

namespace zorabo {

namespace {

class QtSound : public Sound {
  public:
    QtSound(const std::filesystem::path& file, std::int64_t lengthMs, MillisecondClock now)
        : source_(QUrl::fromLocalFile(QFile::decodeName(file.c_str()))),
          timing_(lengthMs, std::move(now)) {}

    void playFromStart() override {
        // The sound output (its libraries' state, the connection to the sound server and
        // its thread) is set up at the first sound, not for a timer that never sounds.
        if (!effect_) {
            effect_ = std::make_unique<QSoundEffect>();
            effect_->setSource(source_);
        }
        effect_->stop();  // play() alone is not documented to restart a playing effect
        effect_->play();
        timing_.playFromStart();
    }
    [[nodiscard]] bool playing() const override { return timing_.playing(); }
    void stop() override {
        if (effect_) {
            effect_->stop();
        }
        timing_.stop();
    }

  private:
    QUrl source_;
    std::unique_ptr<QSoundEffect> effect_;
    TimedSound timing_;
};

}  // namespace

QtSoundBackend::QtSoundBackend(std::vector<std::filesystem::path> searchFolders,
                               MillisecondClock now)
    : searchFolders_(std::move(searchFolders)), now_(std::move(now)) {}

std::unique_ptr<Sound> QtSoundBackend::open(const std::string& fileName) {
    const auto file = locate(fileName);
    if (!file) {
        return nullptr;
    }
    const auto info = readWaveInfo(*file);
    if (!info) {
        return nullptr;
    }
    return std::make_unique<QtSound>(*file, info->lengthMs(), now_);
}

std::optional<std::filesystem::path> QtSoundBackend::locate(const std::string& fileName) const {
    for (const auto& folder : searchFolders_) {
        std::error_code error;
        const auto candidate = std::filesystem::absolute(folder / fileName, error);
        if (!error && std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace zorabo
