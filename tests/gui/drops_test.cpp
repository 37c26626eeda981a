// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "qt_runtime_test.h"

namespace zorabo {
namespace {

// What the window system hands the window when something is dragged onto it and let go at
// `at`: a text and a file. Returns whether anything took the drop.
bool dropAt(QWindow& window, QPoint at) {
    QMimeData data;
    data.setText("777");
    data.setUrls({QUrl::fromLocalFile("/tmp/777.txt")});
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
    // sendEvent returns only after the event has been handled, so its accepted flag is final by
    // then, and the mime data on the stack outlives all three events that point to it.
    QCoreApplication::sendEvent(&window, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&window, &drop);
    // One accepted step counts as taking the drop, so a control that welcomes the drag but ignores
    // the release is caught too.
    return enter.isAccepted() || move.isAccepted() || drop.isAccepted();
}

TEST_F(QtRuntimeTest, NoControlTakesADroppedTextOrFile) {
    const auto fieldTexts = [this] {
        std::vector<std::string> texts;
        for (const char* name : {"EDIT1", "EDIT2", "EDIT3"}) {
            texts.push_back(qobject_cast<QLineEdit*>(widget(name))->text().toStdString());
        }
        return texts;
    };
    showAndSettle();
    QWindow* window = runtime.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const std::vector<std::string> before = fieldTexts();
    const Integer chime = runtime.value(runtime.find("CHECK1"));
    for (const ControlRow& row : mainForm().controls) {
        // These two kinds take no room on the form, so there is nothing to drop on.
        if (row.kind == ControlKind::Timer || row.kind == ControlKind::SoundDevice) {
            continue;
        }
        // Aims at the middle of the control's box: left 10 and width 21 give x = 10 + 21 / 2 = 20.
        EXPECT_FALSE(dropAt(*window, QPoint(row.left + row.width / 2, row.top + row.height / 2)))
            << row.name << " took the drop";
    }
    EXPECT_FALSE(dropAt(*window, QPoint(2, 2))) << "the form took the drop";
    EXPECT_EQ(fieldTexts(), before);
    EXPECT_EQ(runtime.value(runtime.find("CHECK1")), chime);
    // Unchanged values alone would miss an event that was delivered and changed nothing.
    EXPECT_EQ(delivered(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zorabo
