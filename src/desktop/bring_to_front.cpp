// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/bring_to_front.h"

namespace zorabo {

void bringToFront(QWidget& window) {
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace zorabo
