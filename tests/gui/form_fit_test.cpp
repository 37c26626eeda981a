// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "runtime/widgets/control_widgets.h"
#include "runtime/widgets/form_fonts.h"
#include "ui/main_form.h"

namespace zorabo {
namespace {

// The texts a control shows: its first text and the widest the program puts there.
struct ShownTexts {
    std::string_view control;
    std::vector<std::string_view> texts;
};

const ShownTexts kShown[] = {
    {"TEXT1", {"０９:０６:０７"}},  // the longest elapsed time
    {"TEXT2", {"３２７６７", "－３２７６７"}},
    {"EDIT1", {"-32768", "32767"}},
    {"EDIT2", {"-32768"}},
    {"EDIT3", {"-32768"}},
    {"TEXT10", {"08:20"}},
    {"TEXT14", {"２３：５９"}},
    {"TEXT15", {"－－：－－", "２３：５９"}},
    {"TEXT16", {"２３：５９"}},
};

// Room around a control into which text that does not fit its box would spill.
constexpr int kSpill = 24;
// The frame or bevel a control draws along its edges, left out when looking for text.
constexpr int kEdge = 4;

bool isText(QRgb pixel) {
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 100;
}

// The control drawn with `text` in a box grown on every side where growing leaves the text
// in place: labels hang from their top edge, the other kinds are centred both ways.
// Returns the text pixels outside the control's own box.
std::vector<QPoint> spilledTextPixels(ControlRow row, std::string_view text) {
    const bool fromTop = row.kind == ControlKind::Label;
    const bool centred = row.kind != ControlKind::Label || row.alignment == Alignment::Centre;
    const QRect box(centred ? kSpill : 0, fromTop ? 0 : kSpill, row.width, row.height);
    row.text = text;
    row.left = 0;
    row.top = 0;
    row.width += centred ? 2 * kSpill : kSpill;
    row.height += fromTop ? kSpill : 2 * kSpill;

    QWidget canvas;
    canvas.setPalette(formPalette(mainForm().background));
    canvas.resize(row.width, row.height);
    QWidget* control = createControlWidget(
        row, canvas, [](std::string_view) {}, isCaption(mainForm(), row.name));
    const QImage image = control->grab().toImage();

    // On a scaled screen the image has that many device pixels to each pixel of the form.
    const qreal scale = image.devicePixelRatio();
    const auto device = [scale](const QRect& r) {
        return QRect((r.topLeft().toPointF() * scale).toPoint(), r.size() * scale);
    };
    const QRect inside =
        device(QRect(0, 0, row.width, row.height).adjusted(kEdge, kEdge, -kEdge, -kEdge));
    const QRect deviceBox = device(box);
    std::vector<QPoint> spilled;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (!deviceBox.contains(x, y) && isText(image.pixel(x, y))) {
                spilled.emplace_back(x, y);
            }
        }
    }
    return spilled;
}

// The texts to try for a control: its first text and those listed for it.
std::vector<std::string_view> textsOf(const ControlRow& row) {
    std::vector<std::string_view> texts{row.text};
    for (const ShownTexts& shown : kShown) {
        if (shown.control == row.name) {
            texts.insert(texts.end(), shown.texts.begin(), shown.texts.end());
        }
    }
    return texts;
}

TEST(FormFit, EveryTextStaysInsideItsControlsBox) {
    for (const ControlRow& row : mainForm().controls) {
        if (row.kind == ControlKind::Timer || row.kind == ControlKind::SoundDevice ||
            row.kind == ControlKind::CheckBox) {
            continue;
        }
        for (const std::string_view text : textsOf(row)) {
            const std::vector<QPoint> spilled = spilledTextPixels(row, text);
            EXPECT_TRUE(spilled.empty())
                << row.name << " \"" << text << "\": " << spilled.size()
                << " text pixels outside the box, the first at (" << spilled.front().x() << ", "
                << spilled.front().y() << ")";
        }
    }
}

// The tests here run at every scale they are started with (QT_SCALE_FACTOR): the form is drawn
// at that scale as one.
TEST(FormFit, TheFormIsDrawnAtTheScaleOfTheScreen) {
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    QWidget canvas;
    canvas.resize(mainForm().outerWidth, mainForm().outerHeight);
    for (const ControlRow& row : mainForm().controls) {
        if (row.kind != ControlKind::Timer && row.kind != ControlKind::SoundDevice) {
            static_cast<void>(createControlWidget(
                row, canvas, [](std::string_view) {}, isCaption(mainForm(), row.name)));
        }
    }
    const QImage image = canvas.grab().toImage();
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), scale);
    EXPECT_EQ(image.size(), canvas.size() * scale);
}

// The test above must see text that does not fit: at the plain 96-dpi scale the elapsed
// time is wider than its read-out.
TEST(FormFit, TextTooLargeForItsBoxIsSeen) {
    ControlRow row = mainForm().controls[0];
    ASSERT_EQ(row.name, "TEXT1");
    row.font.points = static_cast<int>(row.font.points * 96.0 / 72.0 / kPixelsPerPoint);
    EXPECT_FALSE(spilledTextPixels(row, "０９:０６:０７").empty());
}

}  // namespace
}  // namespace zorabo
