// SPDX-License-Identifier: GPL-3.0-or-later
// The measure to compare the timer with: an empty Qt Widgets window of the same size and
// nothing else, shown until it is closed.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(297, 425);
    window.show();
    return QApplication::exec();
}
