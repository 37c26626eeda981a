// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_folder.h"

namespace zorabo::support {

// A session bus of a test's own, ended with the object. A client that asks for a name no
// one owns gets the machine's service of that name, started by the bus with `environment`
// (the accessibility bus, a window manager's settings); with `Activation::None` it gets an
// error instead, so that no service answers in place of one the test starts itself.
class SessionBus {
  public:
    enum class Activation { MachineServices, None };
    SessionBus(const std::vector<std::string>& environment, const std::string& errorFile,
               Activation activation = Activation::MachineServices);
    [[nodiscard]] const std::string& address() const { return address_; }
    // Its daemon, to be stopped (SIGSTOP) and let go on (SIGCONT).
    [[nodiscard]] const ChildProcess& daemon() const { return *daemon_; }

  private:
    std::unique_ptr<ScratchFolder> configFolder_;
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_;
};

// An X server of the test's own on a free display, with a window manager on it: "openbox"
// or "xfwm4" (which keeps windows from stealing the focus here), with four workspaces.
class XSession {
  public:
    // The window manager by name ("openbox"). Throws std::runtime_error when the server or
    // the manager does not come up, or the manager is not one this session knows.
    explicit XSession(const std::string& windowManager = "openbox");
    // Whether the window manager (and what it needs) is installed.
    [[nodiscard]] static bool available(const std::string& windowManager);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    [[nodiscard]] const std::string& display() const { return display_; }
    // The XDG runtime folder of its clients, gone with the session.
    [[nodiscard]] const std::string& runtimeFolder() const { return runtimeFolder_; }
    // The environment of a program on this display. It reaches no session bus: a program
    // of the test's shows nothing on the desktop the tests run from.
    [[nodiscard]] std::vector<std::string> environment() const;
    // Runs an X client tool (xdotool, xprop, import ...) on this display.
    [[nodiscard]] Output tool(const std::vector<std::string>& args) const;
    // Ends the X server, as the end of a session does; its clients lose their connection.
    void endServer() { server_.reset(); }

  private:
    void startServer();
    void startWindowManager(const std::string& name);

    ScratchFolder folder_{"zorabo-x"};  // outlives everything that runs in it
    std::string runtimeFolder_ = folder_.path().string();
    std::string display_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<SessionBus> bus_;  // for a window manager that keeps its settings there
    std::unique_ptr<ChildProcess> windowManager_;
};

}  // namespace zorabo::support
