#pragma once

#include <QString>

namespace zorabo {

// A wave file played through the system's sound output. The sound output is a module of
// its own, loaded at the first sound: a timer that never sounds maps none of its
// libraries (Qt Multimedia and Network, the sound server's client, the audio codecs).
class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    virtual void playFromStart() = 0;  // restarts it when it is playing
    virtual void stop() = 0;
};

// The module's one entry point, found by this name: a new output for a wave file, which
// the caller owns.
using MakeSoundOutput = SoundOutput* (*)(const QString& file);
inline constexpr const char* kMakeSoundOutput = "zorabo_make_sound_output";

}  // namespace zorabo
