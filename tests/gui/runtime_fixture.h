#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "runtime/qt/qt_forms_runtime.h"
#include "ui/main_form.h"

namespace zorabo {

// No sound output: every open fails, as on a machine without the wave files.
class NoSound : public SoundBackend {
  public:
    std::unique_ptr<Sound> open(const std::string&) override { return nullptr; }
};

// The main form on the Qt runtime, with procedures that record their calls.
class RuntimeTest : public testing::Test {
  protected:
    void SetUp() override {
        ProcedureTable table;
        for (const char* name :
             {"MAINFORM_START", "MAINFORM_SETFOCUS", "MAINFORM_END", "EDIT1_KILLFOCUS",
              "EDIT2_KILLFOCUS", "EDIT3_KILLFOCUS", "BUTTON1_ON", "BUTTON2_ON", "BUTTON3_ON",
              "CHECK1_ON", "TIMER1_TIMER"}) {
            table[name] = [this, name] {
                calls.emplace_back(name);
                if (auto extra = also.find(name); extra != also.end()) {
                    extra->second();
                }
            };
        }
        runtime.load(mainForm(), std::move(table));
    }

    // Shows the form and lets it settle, then forgets the events that raised.
    void showAndSettle() {
        runtime.showForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(runtime.window()));
        deliverAll();
        calls.clear();
    }

    void deliverAll() {
        QApplication::processEvents();
        while (runtime.eventsWaiting()) {
            runtime.deliverEvent();
        }
    }

    // The procedures the events raised since the last look, in order.
    std::vector<std::string> delivered() {
        deliverAll();
        return std::exchange(calls, {});
    }

    QWidget* widget(const char* name) { return runtime.widget(runtime.find(name)); }

    NoSound sound;
    QtFormsRuntime runtime{sound};
    std::vector<std::string> calls;
    std::map<std::string, std::function<void()>> also;  // more to do in a procedure
};

}  // namespace zorabo
