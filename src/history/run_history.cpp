// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/run_history.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "history/chart_accessibility.h"
#include "history/history_window.h"
#include "reading_stats/reading_folders.h"
#include "runtime/widgets/below_one_scale.h"
#include "runtime/widgets/stopwatch_icon.h"

namespace zorabo {

// Prepares the application and runs the history window until the event loop ends. The translators
// go in before the window is built, since a text is translated at the moment it is looked up. Each
// is installed only if its file loads; otherwise the texts stay in the source's language. The
// application owns both, loaded or not.
void useDesktopLanguage(QApplication& application) {
    auto* own = new QTranslator(&application);
    if (own->load(QLocale(), QStringLiteral("zorabo_history"), QStringLiteral("_"),
                  QStringLiteral(":/zorabo/translations"))) {
        QCoreApplication::installTranslator(own);
    }
    // Qt's own texts: the buttons of its message boxes.
    auto* qt = new QTranslator(&application);
    if (qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    }
}

int runHistoryWindow(QApplication& application, const QString& folder) {
    useDesktopLanguage(application);
    QApplication::setWindowIcon(stopwatchIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zorabo.Zorabo"));
    installChartAccessibility();
    QStringList others;
    for (const std::string& known : readingFolders()) {
        others << QString::fromStdString(known);
    }
    // The window lives on the stack: it outlasts the event loop and is destroyed before the
    // caller's application.
    HistoryWindow window(folder, others);
    drawControlsAtAnyScale(window);
    window.show();
    return QApplication::exec();
}

}  // namespace zorabo
