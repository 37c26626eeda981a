// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace zorabo {

// What a screen reader reaches of the form's check box goes through an accessible interface
// of its own, installed here for every check box. Needs a QApplication.
//
// Qt's own interface of a check box offers its toggle action only (and the focus), and a
// screen reader's click is a press or a click action: Orca's click of a reviewed item calls
// "click" or "press" where its synthesized mouse click fails. Here the box also takes press
// and click, each a click of the box: the mark changes once and the box says its new state.
void installCheckBoxAccessibility();

}  // namespace zorabo
