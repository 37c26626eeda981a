// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/forms_runtime.h"
#include "ui/main_form.h"

namespace zorabo {

using Calls = std::vector<std::string>;

// The main form loaded on one runtime (its face: Face::runtime plus what the user does
// there), with a procedure for every event the program handles; each records its name.
template <typename Face>
class FormUnderTest {
  public:
    template <typename... FaceArguments>
    explicit FormUnderTest(FaceArguments&&... arguments)
        : face(std::forward<FaceArguments>(arguments)...) {
        ProcedureTable procedures;
        for (const char* name :
             {"MAINFORM_START", "MAINFORM_SETFOCUS", "MAINFORM_END", "EDIT1_KILLFOCUS",
              "EDIT2_KILLFOCUS", "EDIT3_KILLFOCUS", "BUTTON1_ON", "BUTTON2_ON", "BUTTON3_ON",
              "CHECK1_ON", "TIMER1_TIMER"}) {
            procedures[name] = [this, name] {
                calls.emplace_back(name);
                if (const auto extra = also.find(name); extra != also.end()) {
                    extra->second();
                }
            };
        }
        face.runtime.load(mainForm(), std::move(procedures));
    }

    [[nodiscard]] ControlRef ref(std::string_view name) const { return face.runtime.find(name); }

    // Delivers every waiting event and gives the procedures that ran since the last look.
    Calls delivered() {
        face.settle();
        while (face.runtime.eventsWaiting()) {
            face.runtime.deliverEvent();
        }
        return std::exchange(calls, {});
    }

    // The form shown and its START and SETFOCUS delivered, as after start-up.
    void showAndSettle() {
        face.show();
        (void)delivered();
    }

    // Processes messages, as the key poll does while it waits for a release, until `ms`
    // milliseconds have passed on the runtime's clock.
    void letPass(std::int64_t ms) {
        const std::int64_t end = face.nowMs() + ms;
        while (face.nowMs() < end) {
            face.runtime.processMessages();
        }
    }

    Face face;
    Calls calls;
    std::map<std::string, std::function<void()>> also;  // more work for a procedure
};

}  // namespace zorabo
