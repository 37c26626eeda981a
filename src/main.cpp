// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDBusConnection>
#include <filesystem>
#include <optional>

#include "app/shell.h"
#include "desktop/desktop_ends.h"
#include "desktop/event_sound_backend.h"
#include "desktop/folder_timer_lock.h"
#include "desktop/runtime_folder.h"
#include "desktop/window_system.h"
#include "runtime/qt/application_setup.h"
#include "runtime/qt/desktop_services.h"
#include "runtime/qt/qt_forms_runtime.h"
#include "runtime/widgets/qt_text.h"
#include "ui/main_form.h"

// The timer on the real window, working in the current directory: its settings file is
// there, and its wave files are looked for there, then in the installed program's data folder.
int main(int argc, char** argv) {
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
