// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/shell.h"
#include "runtime/sim/sim_runtime.h"
#include "state/program.h"
#include "text/unicode.h"
#include "ui/main_form.h"

namespace zorabo::testing {

// A program started on the simulated runtime, in an empty folder of its own (so start-up
// takes the form's defaults), ready for its procedures to be called directly.
class ProgramFixture : public ::testing::Test {
  protected:
    ProgramFixture() {
        rt.load(mainForm(), procedures(p));
        startUp(p);
    }
    ~ProgramFixture() override { std::filesystem::remove_all(folder_); }

    // The text a control shows, as UTF-8.
    std::string shown(ControlRef control) const { return toUtf8(rt.text(control)); }

  private:
    static std::filesystem::path freshFolder() {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() /
            ("zorabo-program-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        return folder;
    }

    const std::filesystem::path folder_ = freshFolder();

  protected:
    SimRuntime rt{SimRuntime::Options{.folder = folder_}};
    Program p{rt, folder_};
};

}  // namespace zorabo::testing
