// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRect>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_folder.h"
#include "x_session.h"

namespace zorabo::support {

// The real program in a working folder of its own on a test's X session, driven only with
// X key events and clicks, and looked at only through its window and its files.
class TimerUnderTest {
  public:
    // A working folder holding QX.INI with exactly `settings`, or none, its name beginning
    // with `folderPrefix`; the program runs with these environment changes on top of the
    // session's.
    TimerUnderTest(const XSession& x, const std::optional<std::string>& settings,
                   const std::vector<std::string>& environment = {},
                   const std::string& folderPrefix = "zorabo-run");
    ~TimerUnderTest();

    // Starts `command` with these environment changes instead of the program itself.
    void startWith(std::vector<std::string> command, std::vector<std::string> environment);

    // Starts the program and waits until a window of its own is visible (the form, or the
    // error report). Returns false (and says why) when none appears in time.
    [[nodiscard]] bool start();
    // Starts the program and waits until its form shows the focus on START.
    [[nodiscard]] bool launch();
    // Waits until the window manager has made the window found by start() the active one
    // (it takes keys such as Alt+F4 for it only then).
    [[nodiscard]] bool waitUntilActive() const;

    // Presses the keys (xdotool names, "ctrl+q") one after the other, holds them down for
    // `held`, then lets them go in the reverse order.
    void press(const std::string& keys, milliseconds held = milliseconds(150)) const;
    void keyDown(const std::string& keys) const;
    void keyUp(const std::string& keys) const;
    void type(const std::string& text) const;
    // A click in the middle of a control of the main form.
    void click(const std::string& control) const;
    // A click on the close box of the window frame.
    void clickCloseBox() const;

    // What the window shows now: its client area, or the whole window with its frame.
    [[nodiscard]] QImage screenshot(bool withFrame = false) const;
    // What the window shows of a control of the main form.
    [[nodiscard]] QImage controlImage(const std::string& control) const;
    // The size of the window inside its frame, in the screen's pixels.
    [[nodiscard]] std::pair<int, int> clientSize() const;
    // Where the top-left corner of the window's frame is on the screen, in its pixels.
    [[nodiscard]] std::pair<int, int> frameCorner() const;
    // The keyboard focus frame is drawn around the control.
    [[nodiscard]] bool showsFocusOn(const std::string& control) const;
    // The control's text is drawn black, not greyed.
    [[nodiscard]] bool looksEnabled(const std::string& control) const;

    [[nodiscard]] std::optional<int> waitForExit(milliseconds bound);
    [[nodiscard]] std::optional<std::string> settingsFile() const;
    [[nodiscard]] std::string errorOutput() const;
    // Where each thread of the running program is, for a test that finds it stuck; empty
    // without gdb.
    [[nodiscard]] std::string threadStacks() const;
    [[nodiscard]] const std::string& windowId() const { return window_; }
    // The running program's process id; -1 before start().
    [[nodiscard]] pid_t pid() const { return program_ ? program_->pid() : -1; }
    [[nodiscard]] const std::filesystem::path& folder() const { return folder_.path(); }

  private:
    struct FrameExtents {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    [[nodiscard]] FrameExtents frameExtents() const;

    const XSession& x_;
    ScratchFolder folder_;
    std::vector<std::string> command_;
    std::vector<std::string> environment_;
    std::unique_ptr<ChildProcess> program_;
    std::string window_;
};

// Where the tests leave their screenshots.
[[nodiscard]] std::filesystem::path artifactFolder();

}  // namespace zorabo::support
