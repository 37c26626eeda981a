// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

namespace zorabo {

// The main form's top-level window: a fixed frame with a close box only. Qt's own focus
// navigation (Tab, the arrows on buttons) is switched off: the program moves the focus.
class FormWindow : public QWidget {
  public:
    struct Hooks {
        std::function<void()> activated;    // the user came back to the window
        std::function<void()> deactivated;  // the user went to another window
        std::function<void()> focusIn;      // the window itself, not a control, got the focus
        std::function<void()> closing;      // the user closes the window
    };

    FormWindow(Hooks hooks, QSize clientSize);

  protected:
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    Hooks hooks_;
};

}  // namespace zorabo
