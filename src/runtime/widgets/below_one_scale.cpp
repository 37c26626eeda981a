// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/below_one_scale.h"

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace zorabo {

namespace {

// The window drawn again, scaled down, over its controls.
class ScaledDownView : public QWidget {
  public:
    explicit ScaledDownView(QWidget& window) : QWidget(&window), window_(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window.rect());
        window.installEventFilter(this);
        raise();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Resize) {
            setGeometry(window_.rect());
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        // The painter draws in device pixels here: the view is at the window's corner.
        const qreal ratio = devicePixelRatioF();
        painter.scale(ratio, ratio);
        painter.fillRect(event->rect(), window_.palette().brush(window_.backgroundRole()));
        for (QWidget* control : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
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
    QWidget& window_;
};

// Qt 6.4's painter takes a ratio below 1 for 1; later ones draw at it.
bool painterDrawsBelowOne() {
    static const bool draws = [] {
        QImage probe(1, 1, QImage::Format_RGB32);
        probe.setDevicePixelRatio(0.5);
        const QPainter painter(&probe);
        return painter.deviceTransform().m11() < 1;
    }();
    return draws;
}

}  // namespace

void drawControlsAtAnyScale(QWidget& window) {
    if (window.devicePixelRatioF() < 1 && !painterDrawsBelowOne()) {
        new ScaledDownView(window);
    }
}

}  // namespace zorabo
