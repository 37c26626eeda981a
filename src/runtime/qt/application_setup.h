// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorabo {

// What the application needs before the form is built: one widget style everywhere (the
// form's boxes are sized for it), the font substitutions, the icon, the desktop entry
// the window belongs to and the accessible interfaces of the entry fields and the check box.
// Needs a QApplication.
void prepareApplication();

}  // namespace zorabo
