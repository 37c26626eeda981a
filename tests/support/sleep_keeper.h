// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_folder.h"
#include "x_session.h"

namespace zorabo::support {

// What keeps a desktop from suspending on idle, on a session bus of the test's own, and what
// it was asked. Through the portal: the machine's own xdg-desktop-portal with its GTK backend,
// started by the bus, in front of GNOME's session manager of the test's own, which the
// backend hands the inhibits on to. Through the screen saver: org.freedesktop.ScreenSaver of
// the test's own, on a bus that starts nothing, so that no portal answers.
class SleepKeeper {
  public:
    enum class Kind { Portal, ScreenSaver };
    struct Inhibit {
        unsigned flags = 0;  // the session manager's: 4 is suspend; 0 for the screen saver
        std::string reason;
    };

    SleepKeeper(const XSession& x, Kind kind);
    ~SleepKeeper();
    SleepKeeper(const SleepKeeper&) = delete;
    SleepKeeper& operator=(const SleepKeeper&) = delete;

    // Whether what this kind needs is installed.
    [[nodiscard]] static bool available(Kind kind);

    // What a program needs to ask here.
    [[nodiscard]] std::vector<std::string> environment() const;
    // Every inhibit asked for, in order, and how many of them are held now.
    [[nodiscard]] std::vector<Inhibit> asked() const;
    [[nodiscard]] int held() const;
    // How many were let go of by their client, not because it left the bus.
    [[nodiscard]] int released() const;

  private:
    [[nodiscard]] std::vector<std::string> lines() const;

    ScratchFolder folder_{"zorabo-sleep"};
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<ChildProcess> keeper_;
};

}  // namespace zorabo::support
