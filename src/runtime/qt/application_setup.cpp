#include "runtime/qt/application_setup.h"

#include <QApplication>
#include <QStyleFactory>

#include "runtime/qt/form_fonts.h"
#include "runtime/qt/stopwatch_icon.h"

namespace zorabo {

void prepareApplication() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    substituteFormFonts();
    QApplication::setWindowIcon(stopwatchIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zorabo.Zorabo"));
}

}  // namespace zorabo
