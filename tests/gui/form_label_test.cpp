// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <string>

#include "runtime/widgets/form_label.h"

namespace zorabo {
namespace {

// What the window shows on the screen, from the window system's copy: what was
// repainted and what was kept.
QImage onScreen(QWidget& window) {
    QApplication::processEvents();
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Each text shown after the first in turn: the screen must show what a window drawn anew
// with that text shows, whether the change kept the text's width or not.
TEST(FormLabel, WhatIsOnTheScreenIsTheNewTextWhateverPartChanged) {
    const struct {
        Qt::Alignment alignment;
        const char* family;
        QFont::HintingPreference hinting;
        bool framed;
        const char* texts[4];
    } cases[] = {
        {Qt::AlignHCenter,
         "IPAGothic",
         QFont::PreferDefaultHinting,
         false,
         {"００:００:０９", "００:００:１０", "０１:００:１０", "９:１０"}},
        {Qt::AlignLeft,
         "IPAGothic",
         QFont::PreferDefaultHinting,
         false,
         {"１２", "１３", "２３", "１２３"}},
        // As the form's elapsed time: unhinted, so placed at fractions of a pixel, and framed.
        {Qt::AlignHCenter,
         "IPAGothic",
         QFont::PreferNoHinting,
         true,
         {"００：５９：５９", "０１：００：００", "０１：００：０１", "１：００：０１"}},
        {Qt::AlignLeft, "IPAPGothic", QFont::PreferNoHinting, false, {"19", "20", "21", "11"}},
    };
    for (const auto& each : cases) {
        QWidget window;
        window.resize(300, 60);
        auto* label = new FormLabel(QString::fromUtf8(each.texts[0]), &window);
        label->setGeometry(10, 10, 280, 40);
        label->setAlignment(Qt::AlignTop | each.alignment);
        QFont font(QString::fromLatin1(each.family), 36);
        font.setHintingPreference(each.hinting);
        label->setFont(font);
        if (each.framed) {
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (const char* text : each.texts) {
            SCOPED_TRACE(text);
            label->showText(QString::fromUtf8(text));
            const QImage shown = onScreen(window);
            window.repaint();
            EXPECT_TRUE(shown == onScreen(window)) << "stale pixels left on the screen";
        }
    }
}

// What the label repaints after each new text: a change that keeps the text's width
// repaints the changed characters' box only; any other change, the whole box.
TEST(FormLabel, ANewTextOfTheSameWidthRepaintsOnlyWhatChanged) {
    QWidget window;
    window.resize(300, 60);
    auto* label = new FormLabel(QString::fromUtf8("００:００:０８"), &window);
    label->setGeometry(10, 10, 280, 40);
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(36);
    label->setFont(font);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    struct PaintedArea : QObject {
        QRegion painted;
        bool eventFilter(QObject* /*watched*/, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                painted += static_cast<QPaintEvent*>(event)->region();
            }
            return false;
        }
    } area;
    label->installEventFilter(&area);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto paintedAfter = [&](const char* text) {
        QApplication::processEvents();
        area.painted = QRegion();
        label->showText(QString::fromUtf8(text));
        QApplication::processEvents();
        return area.painted.boundingRect();
    };
    const QFontMetrics metrics(font);
    const int digitAndMargins =
        metrics.horizontalAdvance(QChar(u'１')) + 2 * metrics.averageCharWidth();
    paintedAfter("００:００:０９");  // the first change measures the text
    const QRect oneDigit = paintedAfter("００:０１:０９");
    EXPECT_GT(oneDigit.width(), 0);
    EXPECT_LE(oneDigit.width(), digitAndMargins + 2) << "more than one digit and its margins";
    EXPECT_LT(oneDigit.width(), label->contentsRect().width() / 2);
    EXPECT_EQ(paintedAfter("９:１０"), label->contentsRect()) << "a narrower text";
}

// A label paints as a QLabel of plain text does, in the fonts, sizes, places and frames of
// the form's labels, also where the text does not fit.
TEST(FormLabel, ALabelDrawsWhatQtsOwnLabelDraws) {
    constexpr auto unhinted = QFont::PreferNoHinting;
    constexpr auto hinted = QFont::PreferDefaultHinting;
    constexpr auto centred = Qt::AlignHCenter;
    constexpr auto left = Qt::AlignLeft;
    const struct {
        const char* family;
        int pixels;
        bool bold;
        QFont::HintingPreference hinting;
        Qt::Alignment alignment;
        bool framed;
        QSize size;
        QColor text;
        QColor background;
    } looks[] = {
        {"IPAGothic", 36, false, unhinted, centred, true, {291, 40}, Qt::black, Qt::yellow},
        {"IPAGothic", 37, false, hinted, centred, true, {290, 41}, Qt::black, Qt::yellow},
        {"IPAGothic", 19, false, unhinted, left, false, {85, 21}, Qt::blue, Qt::cyan},
        {"IPAPGothic", 22, true, unhinted, centred, false, {80, 25}, Qt::black, Qt::cyan},
        {"DejaVu Sans", 17, false, hinted, left, true, {120, 24}, Qt::darkRed, Qt::white},
        // Too small for its text: cut off at the frame.
        {"IPAGothic", 36, false, unhinted, centred, true, {201, 30}, Qt::black, Qt::yellow},
        {"IPAGothic", 36, false, hinted, left, false, {120, 30}, Qt::black, Qt::yellow},
    };
    const char* texts[] = {
        "００：００：１１", "２３：５９：５９", "3",         "00:25", "１２３", "", "ab:12",
        "残り 5",           "<b>x</b>",         "0123456789"};
    for (const auto& look : looks) {
        QFont font(QString::fromLatin1(look.family));
        font.setPixelSize(look.pixels);
        font.setBold(look.bold);
        font.setHintingPreference(look.hinting);
        QPalette palette;
        palette.setColor(QPalette::WindowText, look.text);
        palette.setColor(QPalette::Window, look.background);
        const auto dress = [&](QFrame& label) {
            if (look.framed) {
                label.setFrameStyle(QFrame::Box | QFrame::Plain);
            }
            label.setPalette(palette);
            label.setAutoFillBackground(true);
            label.setFont(font);
            label.resize(look.size);
        };
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(look.family) + " " + std::to_string(look.pixels) + " " + text);
            FormLabel own(QString::fromUtf8(text));
            own.setAlignment(Qt::AlignTop | look.alignment);
            dress(own);
            QLabel qts(QString::fromUtf8(text));
            qts.setTextFormat(Qt::PlainText);
            qts.setAlignment(Qt::AlignTop | look.alignment);
            qts.setIndent(0);
            qts.setMargin(0);
            dress(qts);
            EXPECT_TRUE(own.grab().toImage() == qts.grab().toImage())
                << "the pixels differ from Qt's own";
        }
    }
}

}  // namespace
}  // namespace zorabo
