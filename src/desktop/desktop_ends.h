// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <memory>
#include <optional>

#include "desktop/qt_messages.h"

namespace zorabo {

// What the ends reach: the program's window and its two ways of ending from outside.
class EndableProgram {
  public:
    // As when the user closes the window: END runs unless it runs or ran already, and the
    // program ends.
    virtual void endFromOutside() = 0;
    // The display has gone: END runs now unless it ran already, and the process ends here.
    [[noreturn]] virtual void endWithoutDisplay() = 0;
    // The program's window, null before there is one.
    [[nodiscard]] virtual const QWidget* endableWindow() const = 0;

  protected:
    ~EndableProgram() = default;
};

// The ends a desktop gives the program besides its own close box and Ctrl+Q: SIGTERM
// (logout, shutdown), SIGHUP (the terminal closed), SIGINT (Ctrl+C), another X client
// destroying the window, and the X connection breaking (the server gone, xkill). Each ends
// the program the way closing the window does, so that END runs once on the main thread
// and the reading done is saved. A signal ignored when the program started (nohup) stays
// ignored; SIGQUIT keeps its default (a core dump for debugging, nothing saved). (The session
// manager's end of the session needs nothing here: Qt closes the windows for it. Its requests to
// save before that are checkpoints as well, after which the session goes on, so they end nothing.)
//
// A signal handler only writes a byte to a pipe; the pipe's notifier hands the end to the
// runtime from the event processing of the main loop. Qt's X plugin ends the process
// itself when it finds the connection broken, warning first: that warning, and no other
// message, is where the program gets control to save before it goes.
//
// A write to an X server that has gone must fail with EPIPE, not kill the process with
// SIGPIPE before the broken connection is noticed: SIGPIPE is ignored.
//
// One per process, for its whole life: the destructor, which runs as the program ends, puts
// back SIGPIPE's action and leaves the end signals ignored to the exit, so that a late one
// cannot end the process with another status than the one its ending chose.
class DesktopEnds : public QObject, public QAbstractNativeEventFilter {
  public:
    explicit DesktopEnds(EndableProgram& program);
    ~DesktopEnds() override;
    DesktopEnds(const DesktopEnds&) = delete;
    DesktopEnds& operator=(const DesktopEnds&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void signalled();

    EndableProgram& program_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> signals_;
    std::optional<QtMessageWatch> messages_;  // on X: the warning of a broken connection
    struct sigaction replacedPipe_ = {};
};

}  // namespace zorabo
