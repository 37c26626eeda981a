#pragma once

namespace zorabo {

// What the application needs before the form is built: one widget style everywhere (the
// form's boxes are sized for it), the font substitutions, the icon and the desktop entry
// the window belongs to. Needs a QApplication.
void prepareApplication();

}  // namespace zorabo
