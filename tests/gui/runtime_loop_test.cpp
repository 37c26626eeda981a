// SPDX-License-Identifier: GPL-3.0-or-later
#include <QPushButton>
#include <QTimer>
#include <chrono>

#include "qt_runtime_test.h"

namespace zorabo {
namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds since(Steady::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Steady::now() - start);
}

TEST_F(QtRuntimeTest, AWaitLastsItsTimeAndBeyondItUntilThereIsSomethingToDo) {
    showAndSettle();
    runtime.wait(3);  // a pass that polls the keys sees where the focus is
    // Something to do already: the wait lasts its 30 ms.
    qobject_cast<QPushButton*>(widget("BUTTON1"))->click();
    auto start = Steady::now();
    runtime.wait(3);
    EXPECT_GE(since(start), milliseconds(30));
    runtime.deliverEvent();
    // Nothing to do: the wait goes on until the click 300 ms later.
    QTimer::singleShot(300, [this] { qobject_cast<QPushButton*>(widget("BUTTON2"))->click(); });
    start = Steady::now();
    runtime.wait(3);
    EXPECT_GE(since(start), milliseconds(300));
    EXPECT_TRUE(runtime.eventsWaiting());
}

TEST_F(QtRuntimeTest, AFocusMovedWhileAnEventWaitsIsStillFoundByTheNextKeyPoll) {
    // A pass that delivers an event polls no keys: the focus its handler moved must still
    // wake the pass after it, or the key poll would never learn where the focus went.
    showAndSettle();
    runtime.setFocus(runtime.find("BUTTON1"));
    runtime.wait(3);  // a pass that polls: the focus on START is known
    ASSERT_FALSE(runtime.eventsWaiting());
    qobject_cast<QPushButton*>(widget("BUTTON3"))->click();
    qobject_cast<QPushButton*>(widget("BUTTON1"))->click();
    runtime.wait(3);
    also["BUTTON3_ON"] = [this] { runtime.setFocus(runtime.find("EDIT1")); };
    runtime.deliverEvent();
    runtime.wait(3);
    runtime.deliverEvent();
    ASSERT_FALSE(runtime.eventsWaiting());
    // Nothing else happens: the next wait must still end after its 30 ms.
    const auto start = Steady::now();
    QTimer::singleShot(1500, [] {});
    runtime.wait(3);
    EXPECT_LT(since(start), milliseconds(1000));
}

}  // namespace
}  // namespace zorabo
