// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QApplication>
#include <memory>
#include <optional>

#include "runtime/qt/application_setup.h"
#include "scratch_folder.h"

namespace {

// One QApplication on the offscreen platform for the whole test run; created only when
// tests run, not when they are listed. Its runtime folder is the run's own, gone with it:
// where none is set, Qt would make one under the temporary folder and leave it there.
class OffscreenApplication : public testing::Environment {
  public:
    void SetUp() override {
        runtimeFolder_.emplace("zorabo-runtime");
        qputenv("XDG_RUNTIME_DIR", runtimeFolder_->path().c_str());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "zorabo-test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
        zorabo::prepareApplication();
    }
    void TearDown() override {
        application_.reset();
        runtimeFolder_.reset();
    }

  private:
    std::optional<zorabo::ScratchFolder> runtimeFolder_;
    std::unique_ptr<QApplication> application_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new OffscreenApplication);
    return RUN_ALL_TESTS();
}
