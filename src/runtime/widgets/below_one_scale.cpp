// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/widgets/below_one_scale.h"

#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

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

// Follows the window from screen to screen: the view is over it exactly while its screen's
// ratio is below 1 and the painter cannot draw there. Left as it was at load, the view of a
// window moved to a screen of 1 or more would scale it a second time, and a window moved
// from such a screen to one below 1 would have none.
class ScaleFollower : public QObject {
  public:
    explicit ScaleFollower(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
        follow(window.devicePixelRatioF());
        watchScreens();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::WinIdChange) {
            watchScreens();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // The window's screen is known once it has a window of the window system's.
    void watchScreens() {
        QWindow* handle = window_.windowHandle();
        if (handle == nullptr || handle == watched_) {
            return;
        }
        watched_ = handle;
        connect(handle, &QWindow::screenChanged, this,
                [this] { follow(window_.devicePixelRatioF()); });
    }

    void follow(qreal ratio) {
        const bool needed = ratio < 1 && !painterDrawsBelowOne();
        if (needed && view_ == nullptr) {
            view_ = new ScaledDownView(window_);
            view_->show();
        } else if (!needed && view_ != nullptr) {
            delete view_;
        }
    }

    QWidget& window_;
    QPointer<QWindow> watched_;
    QPointer<ScaledDownView> view_;
};

}  // namespace

void drawControlsAtAnyScale(QWidget& window) {
    new ScaleFollower(window);
}

}  // namespace zorabo
