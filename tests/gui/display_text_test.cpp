#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "runtime/qt/display_text.h"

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
TEST(DisplayText, WhatIsOnTheScreenIsTheNewTextWhateverPartChanged) {
    const struct {
        Qt::Alignment alignment;
        const char* texts[4];
    } cases[] = {
        {Qt::AlignHCenter, {"００:００:０９", "００:００:１０", "０１:００:１０", "９:１０"}},
        {Qt::AlignLeft, {"１２", "１３", "２３", "１２３"}},
    };
    for (const auto& each : cases) {
        QWidget window;
        window.resize(300, 60);
        auto* label = new QLabel(QString::fromUtf8(each.texts[0]), &window);
        label->setGeometry(10, 10, 280, 40);
        label->setAlignment(Qt::AlignTop | each.alignment);
        label->setFont(QFont(QStringLiteral("IPAGothic"), 36));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (const char* text : each.texts) {
            SCOPED_TRACE(text);
            setLabelText(*label, QString::fromUtf8(text));
            const QImage shown = onScreen(window);
            window.repaint();
            EXPECT_TRUE(shown == onScreen(window)) << "stale pixels left on the screen";
        }
    }
}

}  // namespace
}  // namespace zorabo
