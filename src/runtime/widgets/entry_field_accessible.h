// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;

namespace zorabo {

// What a screen reader reaches of an entry field goes through an accessible interface of
// the field's own, installed here for every entry field created after the call. Needs a
// QApplication.
//
// Qt's own interface of a line edit has two faults this one has not, on Qt 6.4 and still on
// Qt 6.8 (the tests of both fail with Qt's own):
// - its word, sentence and character queries (textAtOffset and its neighbours) spin for
//   ever at the end of the text (word navigation of a screen reader at the end of a field
//   hangs the whole program); here every query answers from a search of our own;
// - it sets the text of a disabled field; here a field that is disabled or read-only takes
//   no text, neither set as a whole nor inserted, replaced or deleted in part.
void installEntryFieldAccessibility();

// Tells a screen reader the field's new text, with the field's name, where the reader is not
// at the field: a change made from the keyboard elsewhere (the interval's keys on STOP) or a
// correction made as the focus left it. It is an announcement of Qt 6.8's. Qt 6.4 has none,
// and nothing else reaches a reader there: Orca 43 speaks changes of text only at the object
// it is on, and of a name or description there only as text, which Qt 6.4 does not send
// (it sends the object itself in their place).
void announceNewText(QLineEdit& field);

}  // namespace zorabo
