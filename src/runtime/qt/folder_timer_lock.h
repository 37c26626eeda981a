#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>
#include <memory>

namespace zorabo {

// One timer per working folder: the first started in a folder holds a lock named after the
// folder (its device and inode, so a renamed folder is still the same one) in the user's
// runtime folder, and listens beside it. A later start in the same folder asks the first
// to bring its window to the front and ends, touching nothing. The lock is the kernel's
// (flock): a timer killed leaves no lock behind, only files the next first takes over.
// Where there is no runtime folder to lock in, every timer runs on its own.
class FolderTimerLock {
  public:
    // Takes the lock for the current directory. When another timer holds it, asks that one
    // to bring its window to the front and says so on the standard error. Needs a
    // QCoreApplication.
    FolderTimerLock();
    ~FolderTimerLock();
    FolderTimerLock(const FolderTimerLock&) = delete;
    FolderTimerLock& operator=(const FolderTimerLock&) = delete;

    // Whether this is the timer of the folder; a later start ends at once, with exit code 0.
    [[nodiscard]] bool first() const { return lock_ >= 0 || path_.isEmpty(); }
    // For the first: what a later start asks for.
    void whenAsked(std::function<void()> show);

  private:
    QString path_;  // the lock's path without its suffix; empty: no lock
    int lock_ = -1;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> show_;
};

}  // namespace zorabo
