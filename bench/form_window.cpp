// SPDX-License-Identifier: GPL-3.0-or-later
// The second measure to compare the timer with: its form as Qt draws it, the controls with
// their texts, fonts and colours at their places in a window of the bare window's size,
// and nothing of the program behind them (no timers, settings, sounds, key tracking or
// window icon). Shown until it is closed.
#include <QApplication>
#include <QWidget>
#include <string_view>

#include "desktop/window_system.h"
#include "runtime/widgets/control_widgets.h"
#include "runtime/widgets/form_fonts.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
    zorabo::prepareEnvironment();
    QApplication application(argc, argv);
    zorabo::useFormFonts();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form"));
    window.resize(297, 425);
    const zorabo::Rgb background = zorabo::mainForm().background;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(background.red, background.green, background.blue));
    window.setPalette(palette);
    for (const zorabo::ControlRow& row : zorabo::mainForm().controls) {
        // The form owns the widget.
        static_cast<void>(zorabo::createControlWidget(
            row, window, [](std::string_view) {}, zorabo::isCaption(zorabo::mainForm(), row.name)));
    }
    window.show();
    return QApplication::exec();
}
