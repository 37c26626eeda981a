// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/form_window.h"

#include <QCloseEvent>

namespace zorabo {

FormWindow::FormWindow(Hooks hooks, QSize clientSize) : hooks_(std::move(hooks)) {
    // With CustomizeWindowHint Qt adds no default decorations, so the title, system menu and close
    // box must be named here.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(clientSize);
    setAcceptDrops(false);
    setAutoFillBackground(true);
}

bool FormWindow::focusNextPrevChild(bool /*next*/) {
    // Returning true without moving anything tells Qt the key was dealt with, so the focus stays
    // put.
    return true;
}

void FormWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // The same event type reports both gaining and losing activation; the window's present
        // state tells which.
        if (isActiveWindow()) {
            hooks_.activated();
        } else {
            hooks_.deactivated();
        }
    }
    QWidget::changeEvent(event);
}

void FormWindow::focusInEvent(QFocusEvent* event) {
    hooks_.focusIn();
    QWidget::focusInEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    hooks_.closing();
    // The hook has no say in the outcome: the close is accepted whatever it did.
    event->accept();
}

}  // namespace zorabo
