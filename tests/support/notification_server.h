// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_folder.h"
#include "x_session.h"

namespace zorabo::support {

// A desktop's notification service of the test's own: dunst on a session bus of its own,
// drawing its notifications on the test's X session. Its icon theme has no icon of the
// program's, as on a desktop where the program runs from its build folder. It files the
// notifications of the desktop entry org.zorabo.Zorabo under the category
// "org.zorabo.Zorabo", so that the history shows which entry a notification named. The
// Notify calls that reach it are recorded as dbus-monitor prints them.
class NotificationServer {
  public:
    struct Notification {
        std::string appName, summary, body, icon, category;
    };

    explicit NotificationServer(const XSession& x);
    ~NotificationServer();
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    // Whether dunst and its control tool are installed.
    [[nodiscard]] static bool available();

    // What a program needs to send its notifications here.
    [[nodiscard]] std::vector<std::string> environment() const;
    // The server stops where it is: it keeps its name on the bus but answers nothing.
    void stopAnswering();
    // The server ends and another one takes the name, as after a crash or an update; its
    // ids start again from the first.
    void restart();
    // Another program's notification.
    void notifyFromAnotherProgram(const std::string& summary) const;
    // How many notifications are shown now.
    [[nodiscard]] int displayed() const;
    // Takes the default action of the notification shown on top, as a click on it does.
    void invokeDefaultAction() const;
    // Takes the action of that label from the context menu of the notification on top.
    void invokeAction(const std::string& label) const;
    // The notification shown on top, as it looks on the screen.
    [[nodiscard]] QImage bubble() const;
    // The Notify calls made so far, as dbus-monitor prints them.
    [[nodiscard]] std::string notifyCalls() const;
    // Closes every notification shown, then gives all that were shown, newest first.
    [[nodiscard]] std::vector<Notification> closeAllAndHistory() const;

  private:
    void startDunst();
    [[nodiscard]] Output control(const std::vector<std::string>& args) const;

    const XSession& x_;
    ScratchFolder folder_{"zorabo-notifications"};
    std::vector<std::string> environment_;
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<ChildProcess> monitor_;
    std::unique_ptr<ChildProcess> dunst_;
    std::vector<std::string> dunstEnvironment_;
    bool stopped_ = false;
};

}  // namespace zorabo::support
