// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/qt/below_one_scale.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace zorabo {

namespace {

// The form drawn again, scaled down, over its controls.
class ScaledDownView : public QWidget {
  public:
    explicit ScaledDownView(QWidget& form) : QWidget(&form), form_(form) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(form.rect());
        form.installEventFilter(this);
        raise();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &form_ && event->type() == QEvent::Resize) {
            setGeometry(form_.rect());
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // The painter draws in device pixels here: the view is at the form's corner.
        const qreal ratio = devicePixelRatioF();
        painter.scale(ratio, ratio);
        painter.fillRect(event->rect(), form_.palette().brush(form_.backgroundRole()));
        for (QWidget* control : form_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control == this || control->isHidden()) {
                continue;
            }
            // Drawn whole: the painter keeps it to the area repainted. (A part of a control
            // rendered through a scaled painter is clipped in the wrong units.)
            if (event->region().intersects(control->geometry())) {
                control->render(&painter, control->pos());
            }
        }
    }

  private:
    QWidget& form_;
};

}  // namespace

void drawControlsAtAnyScale(QWidget& form) {
    if (form.devicePixelRatioF() < 1) {
        new ScaledDownView(form);
    }
}

}  // namespace zorabo
