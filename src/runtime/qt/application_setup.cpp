// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/application_setup.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <QtGlobal>
#include <cstdio>

#include "errors/runtime_error.h"
#include "runtime/core/error_report.h"
#include "runtime/widgets/below_one_scale.h"
#include "runtime/widgets/check_box_accessible.h"
#include "runtime/widgets/entry_field_accessible.h"
#include "runtime/widgets/form_fonts.h"
#include "runtime/widgets/stopwatch_icon.h"

namespace zorabo {

// Prepares the process for Qt and shows errors in a dialog. prepareLocale works through the
// environment and must run before the QApplication is made, prepareApplication after it.
// reportStartFailure writes its report to standard error and then passes it to the dialog.
void prepareLocale() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // A variable set to an empty string counts as not set.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LC_CTYPE") &&
        qEnvironmentVariableIsEmpty("LANG")) {
        // Sets the character type alone; LC_NUMERIC and the other categories stay as they were.
        qputenv("LC_CTYPE", "C.UTF-8");
    }
#endif
}

void prepareApplication() {
    // The application takes ownership of the style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    useFormFonts();
    QApplication::setWindowIcon(stopwatchIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zorabo.Zorabo"));
    installEntryFieldAccessibility();
    installCheckBoxAccessibility();
}

void showErrorReportDialog(const QString& caption, const std::string& report, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, caption, QString::fromStdString(report), QMessageBox::Ok,
                    parent);
    drawControlsAtAnyScale(box);
    // Blocks until the box is closed, so the box can live on the stack.
    box.exec();
}

int reportStartFailure(const QString& caption, const QString& failure) {
    const std::string report = errorReportText(
        RuntimeError(error_number::kFileAccess, failure.toStdString(), "作業フォルダ"));
    std::fprintf(stderr, "%s\n", report.c_str());
    showErrorReportDialog(caption, report, nullptr);
    return 1;
}

}  // namespace zorabo
