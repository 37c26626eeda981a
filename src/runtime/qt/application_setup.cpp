// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/application_setup.h"

#include <QApplication>
#include <QStyleFactory>

#include "desktop/stopwatch_icon.h"
#include "runtime/qt/check_box_accessible.h"
#include "runtime/qt/entry_field_accessible.h"
#include "runtime/qt/form_fonts.h"

namespace zorabo {

void prepareApplication() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    useFormFonts();
    QApplication::setWindowIcon(stopwatchIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zorabo.Zorabo"));
    installEntryFieldAccessibility();
    installCheckBoxAccessibility();
}

}  // namespace zorabo
