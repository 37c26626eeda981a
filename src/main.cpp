// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDBusConnection>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/shell.h"
#include "desktop/desktop_ends.h"
#include "desktop/event_sound_backend.h"
#include "desktop/folder_timer_lock.h"
#include "desktop/runtime_folder.h"
#include "desktop/session_bus.h"
#include "desktop/window_system.h"
#include "platform/descriptor.h"
#include "runtime/qt/application_setup.h"
#include "runtime/qt/desktop_services.h"
#include "runtime/qt/qt_forms_runtime.h"
#include "runtime/widgets/qt_text.h"
#include "ui/main_form.h"

namespace zorabo {
namespace {

// Why the threads the timer needs cannot all be had at once; empty where they can.
std::string threadsMissing() {
    constexpr int kThreads = 3;
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    std::vector<std::thread> threads;
    std::string why;
    try {
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return done; });
            });
        }
    } catch (const std::system_error& failure) {
        why = failure.what();
    }
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    released.notify_all();
    for (std::thread& each : threads) {
        each.join();
    }
    return why;
}

}  // namespace
}  // namespace zorabo

namespace {

// The timer on the real window, working in the current directory: its settings file is
// there, and its wave files are looked for there, then in the installed program's data folder.
int runTimer(int argc, char** argv) {
    // Before anything that could wait: no start is ended by a signal's default action.
    zorabo::catchEndSignals();
    std::error_code unusable;
    const std::filesystem::path folder = std::filesystem::current_path(unusable);
    if (unusable) {
        std::fprintf(stderr, "zorabo: the working folder cannot be used: %s\n",
                     unusable.message().c_str());
        return 1;
    }
    // What the window, the sound, the bus and the socket need open at once, with room to
    // spare; a table that has less is told before anything fails for want of one.
    constexpr int kDescriptorsNeeded = 64;
    if (!zorabo::descriptorsFree(kDescriptorsNeeded)) {
        std::fprintf(stderr,
                     "zorabo: too few file descriptors can be opened (%s); the timer needs %d\n",
                     std::strerror(errno), kDescriptorsNeeded);
        return 1;
    }
    // The window system's reader, the bus and the sound each need a thread: where none can
    // be made, Qt would wait for ever for the one it could not start.
    if (const std::string why = zorabo::threadsMissing(); !why.empty()) {
        std::fprintf(stderr, "zorabo: cannot start the threads it needs: %s\n", why.c_str());
        return 1;
    }
    if (!zorabo::choosePlatform()) {
        return 1;
    }
    zorabo::prepareEnvironment();
    // The desktop menu's launcher found no folder to start the timer in: there is none to
    // hold, only the error to show.
    const QString startFailure = qEnvironmentVariable("ZORABO_START_FAILED");
    // One timer per working folder. A later start ends before Qt takes the launcher's
    // startup id from the environment: the first timer ends that launch.
    std::optional<zorabo::FolderTimerLock> folderLock;
    if (startFailure.isEmpty()) {
        if (folderLock.emplace().refused()) {
            return 1;
        }
        if (!folderLock->first()) {
            return 0;
        }
    }
    zorabo::avoidAStalledSessionBus();
    zorabo::prepareLocale();
    zorabo::quietRuntimeFolderWarnings();
    QApplication application(argc, argv);
    zorabo::prepareApplication();
    if (!startFailure.isEmpty()) {
        return zorabo::reportStartFailure(zorabo::utf8ToQString(zorabo::mainForm().caption),
                                          startFailure);
    }
    const std::filesystem::path programFolder =
        QCoreApplication::applicationDirPath().toStdString();
    zorabo::EventSoundBackend sound({folder, programFolder / ZORABO_DATA_FROM_BINARY});
    zorabo::QtFormsRuntime runtime(sound);
    runtime.useDesktop(zorabo::sessionServices(
        QDBusConnection::sessionBus(),
        [&runtime](const QString& token) { runtime.notificationTaken(token); }));
    const zorabo::DesktopEnds ends(runtime);
    folderLock->whenAsked([&runtime](const QString& token, zorabo::FolderTimerLock::Answer answer) {
        runtime.bringToFront(token, std::move(answer));
    });
    return zorabo::runProgram(runtime, folder);
}

}  // namespace

// Whatever keeps the timer from starting (no descriptor, thread or memory to be had) is one
// line on the standard error and exit code 1, never an abort.
int main(int argc, char** argv) {
    try {
        return runTimer(argc, argv);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "zorabo: cannot run: %s\n", failure.what());
    } catch (...) {
        std::fputs("zorabo: cannot run\n", stderr);
    }
    return 1;
}
