// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

namespace zorabo {

// One timer per working folder: the first started in a folder holds a lock named after the
// folder (its device and inode, so a renamed folder is still the same one) in the user's
// runtime folder, and listens on a socket beside it. A later start in the same folder asks
// the first to bring its window to the front and ends, touching nothing. The lock is the
// kernel's (flock): a timer killed leaves no lock behind, only files the next first takes
// over. Where there is no runtime folder to lock in, every timer runs on its own.
//
// The socket is a plain local one watched by a QSocketNotifier: Qt's QLocalServer would
// bring Qt Network with Kerberos, GSSAPI and libproxy into every timer.
class FolderTimerLock {
  public:
    // Takes the lock for the current directory. When another timer holds it, asks that one
    // to bring its window to the front and says so on the standard error.
    FolderTimerLock();
    ~FolderTimerLock();
    FolderTimerLock(const FolderTimerLock&) = delete;
    FolderTimerLock& operator=(const FolderTimerLock&) = delete;

    // Whether this is the timer of the folder; a later start ends at once, with exit code 0.
    [[nodiscard]] bool first() const { return lock_ >= 0 || path_.empty(); }
    // For the first: what a later start asks for. Needs a QCoreApplication.
    void whenAsked(std::function<void()> show);

  private:
    void answer();

    std::string path_;  // the lock's path without its suffix; empty: no lock
    int lock_ = -1;
    int server_ = -1;
    std::unique_ptr<QSocketNotifier> asked_;
    std::function<void()> show_;
};

}  // namespace zorabo
