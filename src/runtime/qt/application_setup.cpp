// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/application_setup.h"

#include <QApplication>
#include <QStyleFactory>
#include <QtGlobal>

#include "desktop/stopwatch_icon.h"
#include "runtime/qt/check_box_accessible.h"
#include "runtime/qt/entry_field_accessible.h"
#include "runtime/qt/form_fonts.h"

namespace zorabo {

void prepareLocale() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LC_CTYPE") &&
        qEnvironmentVariableIsEmpty("LANG")) {
        qputenv("LC_CTYPE", "C.UTF-8");
    }
#endif
}

void prepareApplication() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    useFormFonts();
    QApplication::setWindowIcon(stopwatchIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zorabo.Zorabo"));
    installEntryFieldAccessibility();
    installCheckBoxAccessibility();
}

}  // namespace zorabo
