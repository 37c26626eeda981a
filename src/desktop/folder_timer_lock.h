// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/un.h>

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/bring_to_front.h"

namespace zorabo {

// One timer per working folder: the first started in a folder holds a lock on the folder
// itself (the kernel's flock, gone with the process however it ends, and the same lock
// for a folder renamed or moved). A later start in the same folder ends at once, touching
// nothing. To bring the first timer's window forward, the first listens on a socket in
// the user's runtime folder, named after the folder's device and inode; the later start
// hands it the launcher's startup id or activation token there. Without a runtime folder
// the socket is missing, and only the window stays where it is.
//
// The socket is a plain local one watched by a QSocketNotifier: Qt's QLocalServer would
// bring Qt Network with Kerberos, GSSAPI and libproxy into every timer.
class FolderTimerLock {
  public:
    // Takes the lock for the current directory; needs no QCoreApplication, so that a later
    // start reads the launcher's environment before Qt takes it. When another timer holds
    // it, asks that one to bring its window forward and says on the standard error what
    // became of it.
    FolderTimerLock();
    ~FolderTimerLock();
    FolderTimerLock(const FolderTimerLock&) = delete;
    FolderTimerLock& operator=(const FolderTimerLock&) = delete;

    // Whether this is the timer of the folder; a later start ends at once, with exit code 0.
    [[nodiscard]] bool first() const { return !heldElsewhere_; }

    // For the first, what a later start asks: `show` gets the launcher's token for this
    // window system (a startup id on X11, an xdg-activation token on Wayland; empty where
    // the launcher gave none) and is to tell its answer what became of the window. Needs a
    // QCoreApplication.
    using Answer = std::function<void(Raised)>;
    void whenAsked(std::function<void(const QString& token, Answer answer)> show);

  private:
    struct Asking;
    void accept();
    void read(Asking& asking);

    int folder_ = -1;                     // the folder, locked; -1: no lock held
    bool heldElsewhere_ = false;          // another timer holds the folder's lock
    std::optional<sockaddr_un> address_;  // the socket's; none without a runtime folder
    int server_ = -1;
    std::unique_ptr<QSocketNotifier> asked_;
    std::vector<std::unique_ptr<Asking>> asking_;  // later starts whose request is coming
    std::function<void(const QString&, Answer)> show_;
};

}  // namespace zorabo
