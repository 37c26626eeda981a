// SPDX-License-Identifier: GPL-3.0-or-later
// The measure to compare the timer's CPU with: a plain QLabel in a window of the form's size
// whose text changes once a second, as the elapsed time does, in the font, colours and box
// of the timer's elapsed-time read-out. Shown until it is closed.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "desktop/window_system.h"
#include "runtime/widgets/form_fonts.h"
#include "ui/main_form.h"

namespace {
const zorabo::ControlRow& elapsedTime() {
    for (const zorabo::ControlRow& row : zorabo::mainForm().controls) {
        if (row.name == "TEXT1") {
            return row;
        }
    }
    std::abort();
}

QColor toQColor(zorabo::Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QString twoDigits(int n) {
    return QString(QChar(u'０' + n / 10)) + QChar(u'０' + n % 10);
}

// Seconds as the read-out shows them: hours, minutes and seconds in full-width digits.
QString shown(int seconds) {
    return twoDigits(seconds / 3600 % 100) + u':' + twoDigits(seconds / 60 % 60) + u':' +
           twoDigits(seconds % 60);
}
}  // namespace

int main(int argc, char** argv) {
    zorabo::prepareEnvironment();
    QApplication application(argc, argv);
    zorabo::useFormFonts();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Label"));
    window.resize(297, 425);
    const zorabo::ControlRow& row = elapsedTime();
    QLabel label(shown(0), &window);
    label.setGeometry(row.left, row.top, row.width, row.height);
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setFont(zorabo::formFont(row.font));
    QPalette palette;
    palette.setColor(QPalette::WindowText, toQColor(row.foreground));
    palette.setColor(QPalette::Window, toQColor(row.background));
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    int seconds = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { label.setText(shown(++seconds)); });
    tick.start(1000);
    window.show();
    return QApplication::exec();
}
