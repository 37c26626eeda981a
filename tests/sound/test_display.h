#pragma once

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace zorabo {

// An X server of the test's own (Xvfb, 1280x1024) on a display number it picks itself,
// and the keyboard and window commands of xdotool on it.
class TestDisplay {
  public:
    TestDisplay();

    // ":N", for DISPLAY.
    [[nodiscard]] const std::string& name() const { return name_; }

    // Runs xdotool with these arguments, bounded in time; its output.
    [[nodiscard]] RunResult xdotool(const std::vector<std::string>& arguments) const;

  private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

}  // namespace zorabo
