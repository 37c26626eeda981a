// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace zorabo {

// Brings a top-level window to the front with the keyboard focus, as a click on it in the
// desktop's task list does: out of its minimised state, raised and activated, as far as the
// window manager lets a program do that.
void bringToFront(QWidget& window);

}  // namespace zorabo
