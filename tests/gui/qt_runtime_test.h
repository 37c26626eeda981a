// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include "form_under_test.h"
#include "manual_clock.h"
#include "qt_face.h"

namespace zorabo {

// The main form on the Qt runtime, for what only the real window has; what every runtime
// does alike is checked by the runtime contract.
class QtRuntimeTest : public testing::Test, protected FormUnderTest<QtFace> {
  protected:
    QWidget* widget(const char* name) { return runtime.widget(runtime.find(name)); }

    QtFormsRuntime& runtime = face.runtime;
};

struct WithManualClock {
    ManualClock clock;
};

// The same on a clock that only the test moves.
class QtRuntimeOnManualClock : public testing::Test,
                               protected WithManualClock,
                               protected FormUnderTest<QtFace> {
  protected:
    QtRuntimeOnManualClock() : FormUnderTest<QtFace>(clock) {}

    QtFormsRuntime& runtime = face.runtime;
};

}  // namespace zorabo
