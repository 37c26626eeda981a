// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/un.h>

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/bring_to_front.h"
#include "platform/descriptor.h"

namespace zorabo {

// One timer per working folder: the first started in a folder holds a lock on the hidden
// file .zorabo.lock in it (the kernel's flock, gone with the process however it ends, and
// the same lock for a folder renamed or moved, bind-mounted or reached through a link).
// The file is made for the user alone (mode 600, never through a link), so that no other
// user can take the lock; one that is not the user's own is not trusted, and the timer
// does not start there. Only in a folder where the file cannot be made (one the user may
// not write to) is the lock on the folder itself. A later start in the same folder ends at
// once, touching nothing.
//
// To bring the first timer's window forward, the first listens on a socket in the user's
// runtime folder, named after the folder's device and inode; the later start hands it the
// launcher's startup id or activation token there. Without a runtime folder the socket is
// missing, and only the window stays where it is. The socket takes only the user's own
// starts, a few at a time, each for a moment: a flood of idle connections costs it
// nothing but those.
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
    [[nodiscard]] bool first() const { return !heldElsewhere_ && !refused_; }
    // The folder's lock file is not the user's own: the timer does not start there (it
    // said so), and ends with exit code 1.
    [[nodiscard]] bool refused() const { return refused_; }

    // For the first, what a later start asks: `show` gets the launcher's token for this
    // window system (a startup id on X11, an xdg-activation token on Wayland; empty where
    // the launcher gave none) and is to tell its answer what became of the window. Needs a
    // QCoreApplication.
    using Answer = std::function<void(Raised)>;
    void whenAsked(std::function<void(const QString& token, Answer answer)> show);

  private:
    struct Asking;
    [[nodiscard]] bool openLock();
    void accept();
    void read(Asking& asking);
    void sweep();

    Descriptor folder_;                   // the working folder
    Descriptor lock_;                     // what is locked: the lock file, or the folder
    bool heldElsewhere_ = false;          // another timer holds the folder's lock
    bool refused_ = false;                // the lock file is not the user's
    std::optional<sockaddr_un> address_;  // the socket's; none without a runtime folder
    Descriptor server_;
    std::unique_ptr<QSocketNotifier> asked_;
    QTimer sweeper_;     // drops requests that are late, takes new ones again
    bool full_ = false;  // the process is out of descriptors: no new request for a while
    std::chrono::steady_clock::time_point fullUntil_;
    std::vector<std::unique_ptr<Asking>> asking_;           // later starts whose request is coming
    std::shared_ptr<int> open_ = std::make_shared<int>(0);  // connections to later starts
    std::function<void(const QString&, Answer)> show_;
};

}  // namespace zorabo
