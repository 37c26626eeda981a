// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/entry_field.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace zorabo {

namespace {
constexpr int kMaxCharacters = 32767;

// A typed printable character other than an ASCII digit. Keys with Ctrl or Alt are
// commands (Ctrl+V pastes) and pass.
bool refusedWhenTyped(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const QString text = event.text();
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); })) {
        return false;
    }
    return !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

EntryField::EntryField(std::function<void()> lostFocus, QWidget* parent)
    : QLineEdit(parent), lostFocus_(std::move(lostFocus)) {
    setAlignment(Qt::AlignCenter);
    setMaxLength(kMaxCharacters);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhDigitsOnly);
}

void EntryField::keyPressEvent(QKeyEvent* event) {
    if (refusedWhenTyped(*event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QVariant EntryField::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The attribute alone leaves QLineEdit answering that it takes input methods.
    if (query == Qt::ImEnabled) {
        return false;
    }
    return QLineEdit::inputMethodQuery(query);
}

void EntryField::inputMethodEvent(QInputMethodEvent* event) {
    // Composed characters (dead keys, Compose, an input method) are typed too: they are
    // refused like any other character but digits.
    event->accept();
}

void EntryField::focusOutEvent(QFocusEvent* event) {
    // QLineEdit drops the selection when the focus moves to another control.
    const int start = selectionStart();
    const int length = selectedText().size();
    const bool caretAtStart = cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (length > 0) {
        if (caretAtStart) {
            setSelection(start + length, -length);
        } else {
            setSelection(start, length);
        }
    }
    // A context menu opening over the field leaves the focus where it is.
    if (event->reason() != Qt::PopupFocusReason) {
        lostFocus_();
    }
}

}  // namespace zorabo
