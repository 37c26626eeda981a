// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/desktop_ends.h"

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QStringView>
#include <QThread>
#include <QWindow>
#include <array>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <thread>
#include <utility>

namespace zorabo {

namespace {
constexpr std::array<int, 3> kEndSignals{SIGTERM, SIGHUP, SIGINT};

// What the signal handler and the message handler need; set while a DesktopEnds lives.
std::atomic<int> signalPipe{-1};
EndableProgram* watchedProgram = nullptr;
bool onX = false;
// Handlers that have started and not yet returned, on any thread: the pipe is closed only
// when none of them can still write to its number.
std::atomic<int> handlersRunning{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

extern "C" void onEndSignal(int /*signal*/) {
    handlersRunning.fetch_add(1);
    const int saved = errno;
    if (const int pipe = signalPipe.load(); pipe >= 0) {
        const char byte = 1;
        // A write that fails finds the pipe full: a wake-up is waiting in it already.
        [[maybe_unused]] const ssize_t written = ::write(pipe, &byte, 1);
    }
    errno = saved;
    handlersRunning.fetch_sub(1);
}

// Qt's X plugin (qxcb, Qt 6.4 to 6.8 alike) ends the process itself when it finds its connection
// to the X server broken: it warns "The X11 connection broke (error N). Did the X11 server
// die?" when its event processing sees the error and exits, and "The X11 connection broke:
// REASON (code N)" from Xlib's I/O error handler before Xlib exits. That warning, on the main
// thread, is the last moment the program has to save; any other message goes on as it came.
// (The end-to-end tests of a killed X client and of a server that goes fail when Qt words
// it otherwise.)
constexpr QStringView kConnectionBroke = u"The X11 connection broke";

void onQtMessage(QtMsgType type, const QString& text) {
    if (type == QtWarningMsg && watchedProgram != nullptr && text.startsWith(kConnectionBroke) &&
        QThread::currentThread() == QCoreApplication::instance()->thread()) {
        std::exchange(watchedProgram, nullptr)->endWithoutDisplay();
    }
}
}  // namespace

DesktopEnds::DesktopEnds(EndableProgram& program) : program_(program) {
    if (watchedProgram != nullptr) {
        throw std::logic_error("the desktop's ends are watched already");
    }
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("no pipe for the end signals");
    }
    signalPipe = pipe_[1];
    signals_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(signals_.get(), &QSocketNotifier::activated, this, [this] { signalled(); });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    action.sa_flags = SA_RESTART;
    sigfillset(&action.sa_mask);
    // A signal ignored when the program was started (nohup, a shell's background job)
    // stays ignored, as its starter asked.
    for (const int signal : kEndSignals) {
        struct sigaction before = {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler != SIG_IGN) {
            sigaction(signal, &action, nullptr);
        }
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &replacedPipe_);

    watchedProgram = &program_;
    if (qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr) {
        onX = true;
        messages_.emplace(onQtMessage);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

DesktopEnds::~DesktopEnds() {
    if (onX) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        messages_.reset();
        onX = false;
    }
    watchedProgram = nullptr;
    // The program is ending: an end signal that comes from now to the exit (a burst's last,
    // a desktop's SIGTERM again) has nothing left to end and is ignored. Its default action
    // would end the process with another status than the one the ending chose.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (const int signal : kEndSignals) {
        sigaction(signal, &ignore, nullptr);
    }
    sigaction(SIGPIPE, &replacedPipe_, nullptr);
    signals_.reset();
    signalPipe = -1;
    while (handlersRunning.load() != 0) {
        std::this_thread::yield();
    }
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void DesktopEnds::signalled() {
    char bytes[16];
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    program_.endFromOutside();
}

bool DesktopEnds::nativeEventFilter(const QByteArray& eventType, void* message,
                                    qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) {
        return false;
    }
    // Another client destroyed the form's window: it cannot come back.
    const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
    const QWidget* form = program_.endableWindow();
    if (form != nullptr && form->windowHandle() != nullptr &&
        destroyed->window == form->windowHandle()->winId()) {
        program_.endFromOutside();
    }
    return false;
}

}  // namespace zorabo
