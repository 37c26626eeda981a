// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QImage>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "runtime/widgets/below_one_scale.h"
#include "runtime/widgets/control_widgets.h"
#include "ui/main_form.h"

namespace zorabo {
namespace {

// The frame or bevel an entry field or a push button draws along its edges.
constexpr int kEdge = 4;

// What a control draws itself, in the form's pixels relative to the control: its frame and,
// for the check box, its indicator. Everything else of its box shows its background.
QRegion ownDrawing(const ControlRow& row, const QWidget& control) {
    const QRect box(0, 0, row.width, row.height);
    switch (row.kind) {
        case ControlKind::Label:
            return row.border ? QRegion(box).subtracted(box.adjusted(1, 1, -1, -1)) : QRegion();
        case ControlKind::EntryField:
        case ControlKind::PushButton:
            return QRegion(box).subtracted(box.adjusted(kEdge, kEdge, -kEdge, -kEdge));
        case ControlKind::CheckBox: {
            QStyleOptionButton option;
            option.initFrom(&control);
            // Its edge is drawn smoothed, into the pixel beside it.
            return control.style()
                ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &control)
                .adjusted(-1, -1, 1, 1);
        }
        case ControlKind::Timer:
        case ControlKind::SoundDevice:
            break;
    }
    return {};
}

// The style shades a push button's face from its colour at the top to 2 per cent darker at
// the bottom (white: 255 down to 250); the light grey of the style's own buttons is 239.
bool near(QRgb pixel, QRgb colour) {
    constexpr int kShade = 6;
    return std::abs(qRed(pixel) - qRed(colour)) <= kShade &&
           std::abs(qGreen(pixel) - qGreen(colour)) <= kShade &&
           std::abs(qBlue(pixel) - qBlue(colour)) <= kShade;
}

// A pixel of the background colour, or of the text colour drawn over it: black text is
// drawn over a background by darkening each of its channels by the same share.
bool backgroundOrText(QRgb pixel, QRgb background) {
    const int strongest = std::max({qRed(background), qGreen(background), qBlue(background)});
    const int pixelStrongest = qRed(background) == strongest     ? qRed(pixel)
                               : qGreen(background) == strongest ? qGreen(pixel)
                                                                 : qBlue(pixel);
    const double share = pixelStrongest / double(strongest);
    return near(pixel, qRgb(static_cast<int>(std::lround(qRed(background) * share)),
                            static_cast<int>(std::lround(qGreen(background) * share)),
                            static_cast<int>(std::lround(qBlue(background) * share))));
}

bool dark(QRgb pixel) {
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 100;
}

QRgb colourOf(Rgb rgb) {
    return qRgb(rgb.red, rgb.green, rgb.blue);
}

// The form's pixels that a screen pixel covers (more than one below scale 1).
QRect footprint(int x, int y, qreal scale) {
    const auto first = [scale](int at) { return static_cast<int>(std::floor(at / scale)); };
    const auto last = [scale](int at) { return static_cast<int>(std::ceil((at + 1) / scale)) - 1; };
    return QRect(QPoint(first(x), first(y)), QPoint(last(x), last(y)));
}

// The form with these controls on its background, drawn as the window draws it at the
// scale the test runs at.
class DrawnForm {
  public:
    DrawnForm(const std::vector<ControlRow>& rows, QSize size, bool enabled) {
        form_.setPalette(formPalette(mainForm().background));
        form_.setAutoFillBackground(true);
        form_.resize(size);
        for (const ControlRow& row : rows) {
            QWidget* control = createControlWidget(
                row, form_, [](std::string_view) {}, isCaption(mainForm(), row.name));
            control->setEnabled(enabled);
            controls_.push_back(control);
        }
        drawControlsAtAnyScale(form_);
        image_ = form_.grab().toImage();
        scale_ = image_.devicePixelRatio();
    }

    [[nodiscard]] const QWidget& control(std::size_t index) const { return *controls_[index]; }

    // Calls `look(pixel, form pixels it covers)` for every screen pixel of the area.
    template <typename Look>
    void forEachPixel(const QRect& area, Look look) const {
        const auto first = [this](int at) { return static_cast<int>(std::floor(at * scale_)); };
        const auto last = [this](int at) {
            return static_cast<int>(std::ceil((at + 1) * scale_)) - 1;
        };
        const QRect device = QRect(QPoint(first(area.left()), first(area.top())),
                                   QPoint(last(area.right()), last(area.bottom())))
                                 .intersected(image_.rect());
        for (int y = device.top(); y <= device.bottom(); ++y) {
            for (int x = device.left(); x <= device.right(); ++x) {
                look(image_.pixel(x, y), footprint(x, y, scale_));
            }
        }
    }

  private:
    QWidget form_;
    std::vector<QWidget*> controls_;
    QImage image_;
    qreal scale_ = 1;
};

struct WrongPixel {
    QPoint at;
    QRgb colour;
    int count;
};

void count(std::optional<WrongPixel>& wrong, QPoint at, QRgb pixel) {
    if (!wrong) {
        wrong = WrongPixel{at, pixel, 0};
    }
    ++wrong->count;
}

std::string described(const std::optional<WrongPixel>& wrong) {
    return std::to_string(wrong->count) + " pixels, the first at (" +
           std::to_string(wrong->at.x()) + ", " + std::to_string(wrong->at.y()) + ") RGB(" +
           std::to_string(qRed(wrong->colour)) + ", " + std::to_string(qGreen(wrong->colour)) +
           ", " + std::to_string(qBlue(wrong->colour)) + ")";
}

bool takesRoom(const ControlRow& row) {
    return row.kind != ControlKind::Timer && row.kind != ControlKind::SoundDevice;
}

// The pixels of the control's box, drawn without text on the form, that are not its
// background colour, leaving out its frame and indicator.
std::optional<WrongPixel> wrongBackground(ControlRow row, bool enabled) {
    row.text = "";
    const DrawnForm form({row}, QSize(row.left + row.width, row.top + row.height), enabled);
    const QRect box(row.left, row.top, row.width, row.height);
    const QRegion drawn = ownDrawing(row, form.control(0)).translated(box.topLeft());
    const QRgb expected = colourOf(row.background);
    std::optional<WrongPixel> wrong;
    form.forEachPixel(box, [&](QRgb pixel, const QRect& covered) {
        if (!drawn.intersects(covered) && !near(pixel, expected)) {
            count(wrong, covered.topLeft() - box.topLeft(), pixel);
        }
    });
    return wrong;
}

// Run at every scale it is started with (QT_SCALE_FACTOR), like the fit of the texts.
TEST(FormColours, EveryControlShowsItsBackgroundOutsideItsOwnDrawing) {
    for (const ControlRow& row : mainForm().controls) {
        if (!takesRoom(row)) {
            continue;
        }
        const bool canBeDisabled =
            row.kind == ControlKind::EntryField || row.kind == ControlKind::PushButton;
        for (const bool enabled : {true, false}) {
            if (!enabled && !canBeDisabled) {
                continue;
            }
            const std::optional<WrongPixel> wrong = wrongBackground(row, enabled);
            EXPECT_FALSE(wrong) << row.name << (enabled ? "" : " disabled")
                                << ": not its background, " << described(wrong);
        }
    }
}

// The whole form with its texts: each control's box shows its background and its text, and
// between the boxes the form's own background shows.
TEST(FormColours, TheWholeFormShowsEveryControlWithItsText) {
    std::vector<ControlRow> rows;
    std::copy_if(mainForm().controls.begin(), mainForm().controls.end(), std::back_inserter(rows),
                 takesRoom);
    const QSize client(297, 425);
    const DrawnForm form(rows, client, true);
    QRegion boxes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlRow& row = rows[i];
        const QRect box(row.left, row.top, row.width, row.height);
        boxes += box;
        const QRegion drawn = ownDrawing(row, form.control(i)).translated(box.topLeft());
        std::optional<WrongPixel> wrong;
        int textPixels = 0;
        form.forEachPixel(box, [&](QRgb pixel, const QRect& covered) {
            if (!box.contains(covered) || drawn.intersects(covered)) {
                return;
            }
            if (!backgroundOrText(pixel, colourOf(row.background))) {
                count(wrong, covered.topLeft() - box.topLeft(), pixel);
            }
            textPixels += dark(pixel) ? 1 : 0;
        });
        EXPECT_FALSE(wrong) << row.name << ": neither its background nor its text, "
                            << described(wrong);
        EXPECT_EQ(textPixels > 0, !row.text.empty())
            << row.name << ": " << textPixels << " text pixels";
    }
    std::optional<WrongPixel> wrong;
    form.forEachPixel(QRect(QPoint(), client), [&](QRgb pixel, const QRect& covered) {
        if (!boxes.intersects(covered) && !near(pixel, colourOf(mainForm().background))) {
            count(wrong, covered.topLeft(), pixel);
        }
    });
    EXPECT_FALSE(wrong) << "between the controls, not the form's background: " << described(wrong);
}

}  // namespace
}  // namespace zorabo
