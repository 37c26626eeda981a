// The sound output module: one Qt sound effect for each opened file, so that sounds can
// overlap.
#include <QSoundEffect>
#include <QUrl>

#include "runtime/qt/sound_output.h"

namespace zorabo {
namespace {

class EffectOutput : public SoundOutput {
  public:
    explicit EffectOutput(const QString& file) { effect_.setSource(QUrl::fromLocalFile(file)); }

    void playFromStart() override {
        effect_.stop();  // play() alone is not documented to restart a playing effect
        effect_.play();
    }
    void stop() override { effect_.stop(); }

  private:
    QSoundEffect effect_;
};

}  // namespace
}  // namespace zorabo

extern "C" Q_DECL_EXPORT zorabo::SoundOutput* zorabo_make_sound_output(const QString& file) {
    return new zorabo::EffectOutput(file);
}
