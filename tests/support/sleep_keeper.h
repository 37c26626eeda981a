// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_folder.h"
#include "x_session.h"

namespace zorabo::support {

// What keeps a desktop from suspending on idle, on a session bus of the test's own, as a
// desktop has it:
// - Gnome: GNOME's session manager (gnome-session, with an empty session of the test's,
//   on a system bus of the test's own), in front of the machine's desktop portal;
// - Xfce: XFCE's power manager (xfce4-power-manager) and the machine's desktop portal,
//   whose GTK backend refuses a suspend inhibit there;
// - Portal: a desktop portal of the test's own that grants every inhibit, as Plasma's does,
//   on a bus that starts nothing;
// - ScreenSaver: org.freedesktop.ScreenSaver of the test's own, on a bus that starts nothing;
// - SlowPortal, SlowScreenSaver: the same, which grant only once answer() was called;
// - Nothing: a bus that starts nothing and where nobody answers.
// The bus's messages are recorded, for a failure's message.
class SleepKeeper {
  public:
    enum class Kind { Gnome, Xfce, Portal, ScreenSaver, SlowPortal, SlowScreenSaver, Nothing };
    struct Inhibit {
        std::string app;
        unsigned flags = 0;  // suspend is 4; 0 where the service has none
        std::string reason;  // "-" where the service does not say
    };

    SleepKeeper(const XSession& x, Kind kind);
    ~SleepKeeper();
    SleepKeeper(const SleepKeeper&) = delete;
    SleepKeeper& operator=(const SleepKeeper&) = delete;

    // What this kind needs that is not installed, empty where nothing is missing.
    [[nodiscard]] static std::string missing(Kind kind);

    // What a program needs to ask here.
    [[nodiscard]] std::vector<std::string> environment() const;
    // The inhibits held now, as the service itself lists them.
    [[nodiscard]] std::vector<Inhibit> held() const;
    // The keepers of the test's own: how many inhibits they were asked for, and how many were
    // let go of by their client, not because it left the bus.
    [[nodiscard]] int asked() const;
    [[nodiscard]] int released() const;
    // Lets a slow keeper answer what it was asked and will be.
    void answer() const;
    // The bus's messages so far, as dbus-monitor prints them.
    [[nodiscard]] std::string busMessages() const;

  private:
    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] int counted(const std::string& what) const;
    void startDesktop();
    // Waits for the last keeper started, which writes `log` in the scratch folder, to own
    // `name`.
    void waitForName(const std::string& name, const std::string& log);

    Kind kind_;
    ScratchFolder folder_{"zorabo-sleep"};
    std::vector<std::string> environment_;  // of the keepers and the program
    std::unique_ptr<SessionBus> systemBus_;
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<ChildProcess> monitor_;
    std::vector<std::unique_ptr<ChildProcess>> keepers_;
};

}  // namespace zorabo::support
