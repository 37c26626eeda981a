#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include "runtime/qt/clock.h"

class QKeyEvent;

namespace zorabo {

// The virtual-key code (forms/virtual_keys.h) of a Qt key, letters and digits their
// upper-case ASCII; 0 for a key without one.
[[nodiscard]] int virtualKey(int qtKey);

// The physical down state of the keys, rebuilt from the key events of the program's own
// windows: installed as an application-wide event filter, it sees every key event before
// any widget does and never consumes one.
class KeyState : public QObject {
  public:
    // A held key's automatic repeat comes as a release and a press at once; Qt does not
    // always recognise the pair when they arrive apart. A release therefore counts once
    // this long has passed without a new press of the same key.
    static constexpr Clock::Steady::duration kReleaseDelay = std::chrono::milliseconds(40);

    explicit KeyState(const Clock& clock = systemClock()) : clock_(clock) {}

    [[nodiscard]] bool down(int virtualKey) const;
    [[nodiscard]] bool anyDown() const;

    void record(const QKeyEvent& event);
    // The window lost the keyboard: no release will be seen for what is held now.
    void releaseAll() { held_.clear(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Held {
        int virtualKey = 0;  // the code the key had when it went down
        std::optional<Clock::Steady::time_point> released;
    };
    [[nodiscard]] bool counts(const Held& held) const;
    void followModifier(int virtualKey, bool down);

    const Clock& clock_;
    // By physical key: its native scan code, or its virtual-key code where the platform
    // gives none.
    std::map<std::uint32_t, Held> held_;
};

}  // namespace zorabo
