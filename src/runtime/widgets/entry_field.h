// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <functional>

namespace zorabo {

// One row of centred text that takes only digits from the keyboard (pasted text is not
// filtered), keeps its selection visible when it loses the focus and reports every loss.
class EntryField : public QLineEdit {
  public:
    EntryField(std::function<void()> lostFocus, QWidget* parent);
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Where the caret is, in the field's own pixels (for its accessible interface).
    using QLineEdit::cursorRect;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    std::function<void()> lostFocus_;
};

}  // namespace zorabo
