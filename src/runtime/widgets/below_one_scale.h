// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace zorabo {

// Makes the controls of a window (the form, the error report) show at every scale factor.
// Qt 6.4's painter never draws smaller than a device pixel (it takes a device pixel ratio
// below 1 for 1), while it places and clips the controls at the ratio: below 1 each control
// would be drawn at its full size at its unscaled place and cut to its scaled box. Where the
// window is on such a screen and Qt's painter is such, one view over the whole of it draws
// the controls, scaled down, in their stead; it takes no input, which goes on to the
// controls beneath it. At 1 and above, and with a painter that draws below 1, nothing
// changes. The window is followed to each screen it goes to. Called once the window's
// controls exist.
void drawControlsAtAnyScale(QWidget& window);

}  // namespace zorabo
