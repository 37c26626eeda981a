#include "runtime/qt/qt_sound_backend.h"

#include <QFile>
#include <QLibrary>
#include <QtDebug>
#include <memory>
#include <system_error>
#include <utility>

#include "runtime/qt/sound_output.h"
#include "runtime/wave_info.h"

namespace zorabo {

// The sound output module, loaded when the first sound is played and kept to the end.
class SoundOutputModule {
  public:
    explicit SoundOutputModule(const std::filesystem::path& file)
        : file_(QFile::decodeName(file.c_str())) {}

    // A new output for a wave file; nullptr when the module cannot be loaded.
    std::unique_ptr<SoundOutput> make(const QString& file) {
        if (!tried_) {
            tried_ = true;
            QLibrary library(file_);
            make_ = reinterpret_cast<MakeSoundOutput>(library.resolve(kMakeSoundOutput));
            if (!make_) {
                qWarning().noquote() << "No sound output:" << library.errorString();
            }
        }
        return std::unique_ptr<SoundOutput>(make_ ? make_(file) : nullptr);
    }

  private:
    QString file_;
    bool tried_ = false;
    MakeSoundOutput make_ = nullptr;
};

namespace {

class QtSound : public Sound {
  public:
    QtSound(std::shared_ptr<SoundOutputModule> module, const std::filesystem::path& file,
            std::int64_t lengthMs, MillisecondClock now)
        : module_(std::move(module)),
          file_(QFile::decodeName(file.c_str())),
          timing_(lengthMs, std::move(now)) {}

    void playFromStart() override {
        // The sound output (its libraries, the connection to the sound server and its
        // thread) is set up at the first sound, not for a timer that never sounds.
        if (!output_) {
            output_ = module_->make(file_);
        }
        if (output_) {
            output_->playFromStart();
        }
        timing_.playFromStart();
    }
    [[nodiscard]] bool playing() const override { return timing_.playing(); }
    void stop() override {
        if (output_) {
            output_->stop();
        }
        timing_.stop();
    }

  private:
    std::shared_ptr<SoundOutputModule> module_;
    QString file_;
    std::unique_ptr<SoundOutput> output_;
    TimedSound timing_;
};

}  // namespace

QtSoundBackend::QtSoundBackend(const std::filesystem::path& outputModule,
                               std::vector<std::filesystem::path> searchFolders,
                               MillisecondClock now)
    : output_(std::make_shared<SoundOutputModule>(outputModule)),
      searchFolders_(std::move(searchFolders)),
      now_(std::move(now)) {}

std::unique_ptr<Sound> QtSoundBackend::open(const std::string& fileName) {
    const auto file = locate(fileName);
    if (!file) {
        return nullptr;
    }
    const auto info = readWaveInfo(*file);
    if (!info) {
        return nullptr;
    }
    return std::make_unique<QtSound>(output_, *file, info->lengthMs(), now_);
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
