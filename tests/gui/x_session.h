#pragma once

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace zorabo::e2e {

// An X server of the test's own on a free display, with a window manager on it.
class XSession {
  public:
    XSession();  // throws std::runtime_error when either does not come up
    ~XSession();

    [[nodiscard]] const std::string& display() const { return display_; }
    // The environment of a program on this display.
    [[nodiscard]] std::vector<std::string> environment() const;
    // Runs an X client tool (xdotool, xprop, import ...) on this display.
    [[nodiscard]] Output tool(const std::vector<std::string>& args) const;
    // Ends the X server, as the end of a session does; its clients lose their connection.
    void endServer() { server_.reset(); }

  private:
    std::string runtimeFolder_;
    std::string display_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> windowManager_;
};

}  // namespace zorabo::e2e
