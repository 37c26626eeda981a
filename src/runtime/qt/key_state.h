// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include "desktop/system_clock.h"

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
    // Keys that come up together (a chord sent as one burst by sticky keys, a remote desktop
    // or an on-screen keyboard, in whatever order) count as up at the same moment: a key
    // held when another went down stays down as long as that one, so Shift let go a
    // moment before Tab still makes Shift+Tab. Shift or Ctrl let go while a key pressed
    // with it is still held counts as held until that key comes up too; whether the two came
    // up together is judged by the window system's times of the two releases, which a busy
    // program does not stretch.
    static constexpr Clock::Steady::duration kReleaseDelay = std::chrono::milliseconds(40);

    // A burst can come and go before the key poll looks (the program was busy): a key
    // released before the key poll looked after its press counts from the poll's next look
    // until the one after, and for the release delay at least. However long a loaded machine
    // keeps the program between a look and the reading of the keys, the poll reads the
    // burst once. The owner tells when the poll looks: as a pass of the main loop begins
    // its poll, and each time the poll processes messages while a key is held.
    void pollLooks();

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
        // The order of the key's press and release among all presses and releases seen.
        std::uint64_t pressedAs = 0;
        std::uint64_t releasedAs = 0;
        std::optional<Clock::Steady::time_point> released;
        // The window system's time of the release, in ms; 0 where it gives none.
        std::uint64_t releasedAtMs = 0;
        std::uint64_t seenAtLook = 0;  // a burst's: the look that first saw it; 0 for none
    };
    [[nodiscard]] bool counts(const Held& held) const;
    // Whether this released key is Shift or Ctrl and a key pressed while it was down is
    // still held.
    [[nodiscard]] bool heldOver(const Held& held) const;
    // Whether `other`, let go before `key`, came up together with it.
    [[nodiscard]] bool cameUpWith(const Held& other, const Held& key) const;
    [[nodiscard]] Held pressedNow(int virtualKey);
    void press(std::uint32_t physical, int virtualKey);
    void release(Held& held, std::uint64_t atMs);
    // The key's release counts from `at` (and through look `look`, if not 0), with the keys
    // released together with it.
    void releaseAt(Held& key, Clock::Steady::time_point at, std::uint64_t look);
    void followModifier(int virtualKey, bool down);

    const Clock& clock_;
    // By physical key: its native scan code, or its virtual-key code where the platform
    // gives none.
    std::map<std::uint32_t, Held> held_;
    std::uint64_t transitions_ = 0;
    std::uint64_t polledUpTo_ = 0;  // the transitions seen when the key poll last looked
    std::uint64_t looks_ = 0;       // how often the key poll has looked
};

}  // namespace zorabo
