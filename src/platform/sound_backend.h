// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace zorabo {

// One opened sound of a backend. Destroying it closes it and silences it.
class Sound {
  public:
    virtual ~Sound() = default;
    virtual void playFromStart() = 0;  // restarts it when it is playing
    // True from playFromStart() for as long as the sound lasts, unless stopped.
    [[nodiscard]] virtual bool playing() const = 0;
    virtual void stop() = 0;
};

// What the sound-command interpreter needs of a platform's sound output.
class SoundBackend {
  public:
    virtual ~SoundBackend() = default;
    // Opens the wave file of that name; nullptr when it is missing or unreadable.
    [[nodiscard]] virtual std::unique_ptr<Sound> open(const std::string& fileName) = 0;
};

}  // namespace zorabo
