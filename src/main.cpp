#include <QApplication>
#include <filesystem>
#include <system_error>

#include "app/shell.h"
#include "runtime/qt/application_setup.h"
#include "runtime/qt/desktop_ends.h"
#include "runtime/qt/qt_forms_runtime.h"
#include "runtime/qt/qt_sound_backend.h"

// The timer on the real window, working in the current directory: its settings file is
// there, and its wave files are looked for there, then in the installed program's data folder.
// Its sound output module is beside the program when it is built, in a folder of its own
// when it is installed.
int main(int argc, char** argv) {
    if (!zorabo::choosePlatform()) {
        return 1;
    }
    zorabo::prepareEnvironment();
    QApplication application(argc, argv);
    zorabo::prepareApplication();
    const std::filesystem::path programFolder =
        QCoreApplication::applicationDirPath().toStdString();
    std::filesystem::path soundOutput = programFolder / ZORABO_SOUND_OUTPUT;
    if (std::error_code error; !std::filesystem::exists(soundOutput, error)) {
        soundOutput = programFolder / ZORABO_MODULES_FROM_BINARY / ZORABO_SOUND_OUTPUT;
    }
    const std::filesystem::path folder = std::filesystem::current_path();
    zorabo::QtSoundBackend sound(soundOutput, {folder, programFolder / ZORABO_DATA_FROM_BINARY});
    zorabo::QtFormsRuntime runtime(sound);
    const zorabo::DesktopEnds ends(runtime);
    return zorabo::runProgram(runtime, folder);
}
