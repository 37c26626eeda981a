// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/core/runtime_core.h"
#include "runtime/core/timer_ticks.h"
#include "runtime/sim/sim_driver.h"
#include "runtime/sim/sim_sound_backend.h"

namespace zorabo {

// A forms runtime without a window system: deterministic, on virtual time in milliseconds,
// on the caller's thread. Time passes only inside wait() and processMessages(); that is
// where TIMER1 expires, the wall-clock trigger ticks, the wall-clock routine runs and the
// driver (the user) acts. At one moment they come in that order.
class SimRuntime final : public RuntimeCore {
  public:
    struct Options {
        int launchSecondOfDay = 10 * 3600;  // the time of day at virtual time 0
        int screenWidth = 1280;
        int screenHeight = 1024;
        std::filesystem::path folder{};  // where the wave files are looked for
    };

    explicit SimRuntime(Options options);
    SimRuntime() : SimRuntime(Options{}) {}
    SimRuntime(const SimRuntime&) = delete;
    SimRuntime& operator=(const SimRuntime&) = delete;

    // The driver is first resumed at the program's first wait (the first pass of its main
    // loop), then whenever it asks to be.
    void setDriver(SimDriver& driver) { driver_ = &driver; }

    // What the program asks of the runtime, beyond the core.
    void load(const FormDescription& form, ProcedureTable procedures) override;
    [[nodiscard]] WindowHandle focusWindow() const override;
    [[nodiscard]] bool keyDown(int virtualKey) const override;
    void moveForm(int left, int top) override;
    [[nodiscard]] int formLeft() const override { return left_; }
    [[nodiscard]] int formTop() const override { return top_; }
    void showForm() override;
    void sendCommand(ControlRef device, const Cp932& command) override;
    void notify(const Cp932& body) override;
    void withdrawNotification() override;
    [[nodiscard]] Cp932 timeOfDay() const override;
    [[nodiscard]] WallTime wallTime() const override;
    void wait(int hundredths) override;
    void processMessages() override;

    // Virtual time and the system clock.
    [[nodiscard]] std::int64_t now() const { return now_; }
    void setClock(int secondOfDay);

    // What the user does. Input takes no time; the events it raises wait in the queue.
    void click(ControlRef control);
    void type(ControlRef field, const Cp932& typed);  // only ASCII digits get through
    void paste(ControlRef field, const Cp932& pasted);
    void pressKey(int virtualKey) { keysDown_.insert(virtualKey); }
    void releaseKey(int virtualKey) { keysDown_.erase(virtualKey); }
    void dragForm(int left, int top);  // the user may leave part of it off the screen
    void deactivate();
    void activate();
    // The user takes the default action of the notification still shown: the desktop closes
    // it and the form comes to the front, as on activate().
    void invokeNotification();
    // Runs MAINFORM_END at once and destroys the form; the program ends at its next
    // message processing, with whatever MAINFORM_END threw.
    void close();

    // What the window shows.
    [[nodiscard]] std::optional<ControlRef> focusOwner() const;  // none: the program is inactive
    [[nodiscard]] bool timerOn() const { return ticks_.on(); }
    [[nodiscard]] bool visible() const { return visible_; }
    // Every sound command sent since the previous call, as "DEVICE:COMMAND".
    [[nodiscard]] std::vector<Cp932> takeSoundCommands() { return std::exchange(soundLog_, {}); }
    // The body of every notification sent since the previous call, and of the one the
    // desktop still shows.
    [[nodiscard]] std::vector<Cp932> takeNotifications() {
        return std::exchange(notificationLog_, {});
    }
    [[nodiscard]] const std::optional<Cp932>& shownNotification() const {
        return shownNotification_;
    }
    // The text of the error report shown, if one was.
    [[nodiscard]] const std::optional<std::string>& errorReport() const { return errorReport_; }

  private:
    // What the window shows of each control, by index; [0] is the form.
    struct Shown {
        Cp932 text;
        bool enabled = true;
        Integer value = 0;
    };

    void showText(int index, const Cp932& text) override;
    [[nodiscard]] Cp932 shownText(int index) const override;
    void showEnabled(int index, bool enabled) override;
    [[nodiscard]] bool shownEnabled(int index) const override;
    void showValue(int index, Integer value) override;
    [[nodiscard]] Integer shownValue(int index) const override;
    void focusOn(int index) override;
    void switchTimer(int index, bool on) override;
    void startWallClockTrigger() override;
    void stopTimers() override;
    void closeWithoutEnd() override;
    void presentErrorReport(const std::string& report) override;

    // Focus as the window system moves it.
    void moveFocus(std::optional<int> index);
    void enterText(ControlRef field, Cp932 text);

    // Time.
    void advanceTo(std::int64_t target);
    [[nodiscard]] std::int64_t nextHappening() const;
    void runHappeningsDue();
    void resumeDriver();
    void destroyForm();

    Options options_;
    std::vector<Shown> shown_;
    int left_ = 0;
    int top_ = 0;
    int formWidth_ = 0;
    int formHeight_ = 0;
    bool visible_ = false;
    bool destroyed_ = false;
    std::optional<int> focus_;  // index of the focus owner; none while inactive
    std::set<int> keysDown_;

    std::int64_t now_ = 0;
    std::int64_t clockOffsetMs_;
    TimerTicks ticks_;
    int timerIndex_ = 0;  // the timer control whose ticks are counted
    std::int64_t nextExpiry_ = 0;
    std::int64_t nextWallClockTick_ = 0;
    SimDriver* driver_ = nullptr;
    std::optional<std::int64_t> driverAt_;
    bool driverStarted_ = false;

    SimSoundBackend soundBackend_;  // the core keeps a reference to it from the start
    std::vector<Cp932> soundLog_;
    std::vector<Cp932> notificationLog_;
    std::optional<Cp932> shownNotification_;
    std::optional<std::string> errorReport_;
};

}  // namespace zorabo
