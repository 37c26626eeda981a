// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QImage>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <cstdlib>
#include <optional>

#include "runtime/qt/control_widgets.h"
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
            return control.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &control);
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

struct WrongPixel {
    QPoint at;
    QRgb colour;
    int count;
};

// The pixels of the control's box, drawn without text on the form, that are not its
// background colour, leaving out its frame and indicator.
std::optional<WrongPixel> wrongBackground(ControlRow row, bool enabled) {
    row.text = "";
    QWidget form;
    form.setPalette(formPalette(mainForm().background));
    form.resize(row.left + row.width, row.top + row.height);
    QWidget* control = createControlWidget(
        row, form, [](std::string_view) {}, isCaption(mainForm(), row.name));
    control->setEnabled(enabled);
    const QImage image = form.grab().toImage();
    const qreal scale = image.devicePixelRatio();

    const QRegion drawn = ownDrawing(row, *control);
    const QRgb expected = qRgb(row.background.red, row.background.green, row.background.blue);
    std::optional<WrongPixel> wrong;
    for (int y = 0; y < row.height * scale; ++y) {
        for (int x = 0; x < row.width * scale; ++x) {
            const QPoint at(static_cast<int>(x / scale), static_cast<int>(y / scale));
            const QRgb pixel = image.pixel(static_cast<int>(row.left * scale) + x,
                                           static_cast<int>(row.top * scale) + y);
            if (drawn.contains(at) || near(pixel, expected)) {
                continue;
            }
            if (!wrong) {
                wrong = WrongPixel{at, pixel, 0};
            }
            ++wrong->count;
        }
    }
    return wrong;
}

// Run at every scale it is started with (QT_SCALE_FACTOR), like the fit of the texts.
TEST(FormColours, EveryControlShowsItsBackgroundOutsideItsOwnDrawing) {
    for (const ControlRow& row : mainForm().controls) {
        if (row.kind == ControlKind::Timer || row.kind == ControlKind::SoundDevice) {
            continue;
        }
        const bool canBeDisabled =
            row.kind == ControlKind::EntryField || row.kind == ControlKind::PushButton;
        for (const bool enabled : {true, false}) {
            if (!enabled && !canBeDisabled) {
                continue;
            }
            const std::optional<WrongPixel> wrong = wrongBackground(row, enabled);
            EXPECT_FALSE(wrong) << row.name << (enabled ? "" : " disabled") << ": " << wrong->count
                                << " pixels not its background, the first at (" << wrong->at.x()
                                << ", " << wrong->at.y() << ") RGB(" << qRed(wrong->colour) << ", "
                                << qGreen(wrong->colour) << ", " << qBlue(wrong->colour) << ")";
        }
    }
}

}  // namespace
}  // namespace zorabo
