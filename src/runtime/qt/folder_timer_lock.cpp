#include "runtime/qt/folder_timer_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <cstdio>
#include <thread>

namespace zorabo {

namespace {
// How long a later start tries to reach the first: the first listens a moment after it
// took the lock, and one that is ending lets go of it soon.
constexpr int kReachMs = 5000;
constexpr auto kRetry = std::chrono::milliseconds(20);
constexpr char kShown = '+';

QString lockFile(const QString& path) {
    return path + QStringLiteral(".lock");
}

QString socketFile(const QString& path) {
    return path + QStringLiteral(".socket");
}

// The lock of the folder, held: -1 when another process holds it. The name is checked
// once the lock is held, because the timer that held it before removes it as it ends.
int takeLock(const QString& path) {
    const QByteArray name = QFile::encodeName(lockFile(path));
    for (;;) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return -1;
        }
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            ::lstat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            return fd;
        }
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        if (held) {
            return -1;
        }
    }
}
}  // namespace

FolderTimerLock::FolderTimerLock() {
    struct stat folder {};
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty() || ::stat(".", &folder) != 0) {
        return;
    }
    path_ = QDir(runtime).filePath(
        QStringLiteral("zorabo-%1-%2").arg(folder.st_dev, 0, 16).arg(folder.st_ino, 0, 16));
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        lock_ = takeLock(path_);
        if (lock_ >= 0) {
            return;
        }
        if (errno != EWOULDBLOCK) {
            path_.clear();  // no lock to be had: on its own
            return;
        }
        QLocalSocket running;
        running.connectToServer(socketFile(path_));
        if (running.waitForConnected(kReachMs)) {
            char answer = 0;
            const bool shown = running.waitForReadyRead(kReachMs) &&
                               running.read(&answer, 1) == 1 && answer == kShown;
            std::fprintf(stderr, shown ? "zorabo: a timer runs in this folder already; its "
                                         "window is brought to the front\n"
                                       : "zorabo: a timer runs in this folder already and "
                                         "did not answer\n");
            return;
        }
        // Not listening yet, or ending and about to let go of the lock.
        if (waited.elapsed() >= kReachMs) {
            std::fprintf(stderr,
                         "zorabo: a timer runs in this folder already and cannot be reached\n");
            return;
        }
        std::this_thread::sleep_for(kRetry);
    }
}

FolderTimerLock::~FolderTimerLock() {
    server_.reset();
    if (lock_ >= 0) {
        ::unlink(QFile::encodeName(lockFile(path_)).constData());
        ::close(lock_);
    }
}

void FolderTimerLock::whenAsked(std::function<void()> show) {
    if (lock_ < 0) {
        return;
    }
    show_ = std::move(show);
    // A timer that was killed left its socket file behind.
    QLocalServer::removeServer(socketFile(path_));
    server_ = std::make_unique<QLocalServer>();
    QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
        while (QLocalSocket* asking = server_->nextPendingConnection()) {
            show_();
            asking->write(&kShown, 1);
            asking->disconnectFromServer();
            QObject::connect(asking, &QLocalSocket::disconnected, asking, &QObject::deleteLater);
        }
    });
    server_->listen(socketFile(path_));
}

}  // namespace zorabo
