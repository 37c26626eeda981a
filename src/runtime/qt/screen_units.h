// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>
#include <vector>

namespace zorabo {

// A screen as Qt places windows on it: its area in device-independent pixels and how many
// of the screen's own pixels each of them covers. The screen's corner is the same in both.
struct ScreenArea {
    QRect logical;
    double scale = 1.0;
};

// The screens of the running application, the primary one first.
[[nodiscard]] std::vector<ScreenArea> screenAreas();

// Positions saved for the reader are in the screen's own pixels, the same at any scale; Qt
// places windows in device-independent pixels. A point on no screen is taken on the first.
[[nodiscard]] QPoint toLogicalPixels(QPoint screenPixels, const std::vector<ScreenArea>& screens);
[[nodiscard]] QPoint toScreenPixels(QPoint logical, const std::vector<ScreenArea>& screens);

// Where the form's window goes and where it is, in the screen's own pixels, as the settings
// keep them.
class FormPlacement {
  public:
    // `outer` is the size of the window with the frame it was laid out for, taken as its
    // size until the window system has framed it.
    FormPlacement(QWidget& window, QSize outer);

    // Puts the window at `asked`, or, where not all of it would be on the screens, at the
    // nearest place where one screen shows all of it.
    void moveTo(QPoint asked);
    // Where the window is: where it was put while it stays there.
    [[nodiscard]] QPoint position() const;
    // Once the window system has framed the window, puts the frame where it was asked to be.
    // Qt on X (6.4, and still 6.8) puts the client area, not the frame, there when the scale
    // factor is below 1.
    void placeFrameAgain();

  private:
    [[nodiscard]] QPoint fittedOnTheScreens(QPoint wanted) const;

    QWidget& window_;
    QSize outer_;
    // Where the window was put: the position it was asked for and where that lies in screen
    // pixels, both as saved in the settings file, and in Qt's own pixels.
    struct Placed {
        QPoint asked;
        QPoint screenPixels;
        QPoint logical;
    };
    std::optional<Placed> placed_;
};

}  // namespace zorabo
