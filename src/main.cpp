// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/shell.h"
#include "desktop/desktop_ends.h"
#include "desktop/event_sound_backend.h"
#include "desktop/folder_timer_lock.h"
#include "desktop/runtime_folder.h"
#include "desktop/window_system.h"
#include "history/run_history.h"
#include "reading_log/log_switch.h"
#include "reading_stats/reading_folders.h"
#include "runtime/qt/application_setup.h"
#include "runtime/qt/command_line.h"
#include "runtime/qt/desktop_services.h"
#include "runtime/qt/qt_forms_runtime.h"
#include "runtime/widgets/qt_text.h"
#include "ui/main_form.h"

// The timer on the real window, working in the current directory (with --menu, in the
// desktop menu's folder): its settings file and reading log are there, and its wave files are
// looked for there, then in the installed program's data folder.
int main(int argc, char** argv) {
    const zorabo::StartRequest request = zorabo::readCommandLine(argc, argv);
    if (request.open == zorabo::StartRequest::Open::Nothing) {
        return request.exitCode;
    }
    // Where the menu's folder cannot be made or entered, there is no folder to hold, only
    // the error to show.
    const QString startFailure = request.menu ? zorabo::enterMenuFolder() : QString();
    if (!zorabo::choosePlatform()) {
        return 1;
    }
    // The history takes no folder lock: it can be open while the folder's timer runs.
    if (request.open == zorabo::StartRequest::Open::History && startFailure.isEmpty()) {
        zorabo::prepareLocale();
        QApplication application(argc, argv);
        return zorabo::runHistoryWindow(application, request.historyFolder.isEmpty()
                                                         ? QDir::currentPath()
                                                         : request.historyFolder);
    }
    zorabo::prepareEnvironment();
    // One timer per working folder. A later start ends before Qt takes the launcher's
    // startup id from the environment: the first timer ends that launch.
    std::optional<zorabo::FolderTimerLock> folderLock;
    if (startFailure.isEmpty() && !folderLock.emplace().first()) {
        return 0;
    }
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
    const std::filesystem::path folder = std::filesystem::current_path();
    // So that the history can show every folder a timer has run in.
    if (std::string error; !zorabo::addReadingFolder(folder.string(), error)) {
        std::fprintf(stderr, "zorabo: %s\n", error.c_str());
    }
    zorabo::EventSoundBackend sound({folder, programFolder / ZORABO_DATA_FROM_BINARY});
    zorabo::QtFormsRuntime runtime(sound);
    zorabo::DesktopServices desktop = zorabo::sessionServices(
        QDBusConnection::sessionBus(),
        [&runtime](const QString& token) { runtime.notificationTaken(token); });
    // The end notification offers this folder's history, in a program of its own.
    if (desktop.notice) {
        desktop.notice->offerAction(QStringLiteral("読書の記録"), [folder] {
            QProcess::startDetached(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("--history"), QString::fromStdString(folder.string())});
        });
    }
    runtime.useDesktop(std::move(desktop));
    const zorabo::DesktopEnds ends(runtime);
    folderLock->whenAsked([&runtime](const QString& token, zorabo::FolderTimerLock::Answer answer) {
        runtime.bringToFront(token, std::move(answer));
    });
    return zorabo::runProgram(
        runtime, folder, {},
        zorabo::readingLogOn() ? zorabo::LogSwitch::On : zorabo::LogSwitch::Off);
}
