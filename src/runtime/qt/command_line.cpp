// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/command_line.h"

#include <unistd.h>

#include <QCommandLineParser>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zorabo {

namespace {

// Turns the command line into a StartRequest and can move the process into the menu's folder.
// readCommandLine starts with a request that opens nothing and returns it unchanged for help and
// version, or with the usage exit code for a mistake; a line that passes the checks gets the timer
// or the history. enterMenuFolder reports by its result: empty for success, otherwise the message.
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// What the program is, before the generated list of its options.
constexpr const char* kDescription =
    "A reading pace timer: paces the reading of a book page by page.\n"
    "It works in the current folder: its settings are QX.INI there, and every run is\n"
    "added to the reading log reading-log.csv beside it.";

}  // namespace

StartRequest readCommandLine(int argc, char** argv) {
    QStringList arguments;
    // argv[0] goes in too, because the parser takes the first entry as the program's name and
    // skips it.
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    // Declared without a value name, so it is a plain flag: in "--history books" the folder
    // arrives as a positional argument.
    const QCommandLineOption history(
        QStringLiteral("history"),
        QStringLiteral("Open the history window on FOLDER's reading log (the current folder's by "
                       "default), read-only, beside a timer that may run there."));
    const QCommandLineOption menu(
        QStringLiteral("menu"),
        QStringLiteral("Work in the desktop menu's folder, $XDG_DATA_HOME/zorabo (made where it is "
                       "missing), as the desktop entry starts the timer."));
    parser.addOptions({help, version, history, menu});
    parser.addPositionalArgument(QStringLiteral("FOLDER"),
                                 QStringLiteral("With --history: the folder."),
                                 QStringLiteral("[--history [FOLDER]]"));

    StartRequest request;
    // Holds for each early return below and is replaced once the checks have passed.
    request.open = StartRequest::Open::Nothing;
    const QString name = QStringLiteral("zorabo");
    // Prints the message, sets the exit code and gives back the request, which still opens
    // nothing.
    const auto mistake = [&](const QString& what) {
        print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(name, what));
        request.exitCode = kUsageExitCode;
        return request;
    };
    // parse reports an unknown option by returning false, where process would print and exit by
    // itself, so the message and the exit code stay in this function's hands.
    if (!parser.parse(arguments)) {
        return mistake(parser.errorText());
    }
    // Asked before the version and the folder checks: "--help books" shows the help and is no
    // mistake, and with both options given the help wins.
    if (parser.isSet(help)) {
        // Without a QCoreApplication the usage line has a placeholder for the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), name);
        print(stdout, text);
        return request;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(name, QStringLiteral(ZORABO_VERSION)));
        return request;
    }
    const QStringList folders = parser.positionalArguments();
    // A folder means something with --history alone, so "zorabo books" and "--menu books" both end
    // here.
    if (!parser.isSet(history) && !folders.isEmpty()) {
        return mistake(QStringLiteral("unexpected argument '%1'").arg(folders.constFirst()));
    }
    if (folders.size() > 1) {
        return mistake(QStringLiteral("--history takes one folder, not %1").arg(folders.size()));
    }
    // From here on the request is valid. The menu flag is taken over in either case, so "--menu
    // --history" sets both.
    request.open = parser.isSet(history) ? StartRequest::Open::History : StartRequest::Open::Timer;
    request.menu = parser.isSet(menu);
    // An empty string stands for no folder given, as the history option allows.
    request.historyFolder = folders.isEmpty() ? QString() : folders.constFirst();
    return request;
}

QString enterMenuFolder() {
    namespace fs = std::filesystem;
    // The data home as the XDG base directories name it: a relative one is not taken.
    fs::path data;
    // Unset, empty and relative values all fail this test and fall through to HOME; with
    // HOME=/home/u the folder becomes /home/u/.local/share/zorabo.
    if (const char* home = std::getenv("XDG_DATA_HOME"); home != nullptr && home[0] == '/') {
        data = home;
    } else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] != '\0') {
        data = fs::path(user) / ".local" / "share";
    } else {
        return QStringLiteral("HOME is not set: there is no folder of the user's own to work in");
    }
    const fs::path folder = data / "zorabo";
    std::error_code error;
    // Makes the missing parents as well. A folder already there is no error, and the error_code
    // form reports a failure without throwing.
    fs::create_directories(folder, error);
    if (error) {
        return QStringLiteral("cannot make %1: %2")
            .arg(QString::fromStdString(folder.string()),
                 QString::fromLocal8Bit(error.message().c_str()));
    }
    // Changes the current folder of the whole process, so relative paths opened afterwards are
    // looked up there.
    if (::chdir(folder.c_str()) != 0) {
        return QStringLiteral("cannot enter %1: %2")
            .arg(QString::fromStdString(folder.string()),
                 QString::fromLocal8Bit(std::strerror(errno)));
    }
    // The empty string tells the caller that the folder exists and has been entered.
    return {};
}

}  // namespace zorabo
