#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/forms_runtime.h"
#include "runtime/event_queue.h"
#include "runtime/sim/sim_driver.h"
#include "runtime/sim/sim_sound_backend.h"
#include "runtime/sound_commands.h"
#include "runtime/timer_ticks.h"
#include "runtime/wall_clock_trigger.h"

namespace zorabo {

// A forms runtime without a window system: deterministic, on virtual time in milliseconds,
// on the caller's thread. Time passes only inside wait() and processMessages(); that is
// where TIMER1 expires, the wall-clock trigger ticks, the wall-clock routine runs and the
// driver (the user) acts. At one moment they come in that order.
class SimRuntime final : public FormsRuntime {
  public:
    struct Options {
        int launchSecondOfDay = 10 * 3600;  // the time of day at virtual time 0
        int screenWidth = 1280;
        int screenHeight = 1024;
    };

    explicit SimRuntime(Options options);
    SimRuntime() : SimRuntime(Options{}) {}
    SimRuntime(const SimRuntime&) = delete;
    SimRuntime& operator=(const SimRuntime&) = delete;

    // The driver is first resumed at the program's first wait (the first pass of its main
    // loop), then whenever it asks to be.
    void setDriver(SimDriver& driver) { driver_ = &driver; }

    // What the program asks of the runtime.
    void load(const FormDescription& form, ProcedureTable procedures) override;
    [[nodiscard]] ControlRef find(std::string_view name) const override;
    void setText(ControlRef control, const Cp932& text) override;
    [[nodiscard]] Cp932 text(ControlRef control) const override;
    void setEnabled(ControlRef control, Integer enabled) override;
    [[nodiscard]] Integer enabled(ControlRef control) const override;
    void setValue(ControlRef checkBox, Integer value) override;
    [[nodiscard]] Integer value(ControlRef checkBox) const override;
    void setFocus(ControlRef control) override;
    [[nodiscard]] WindowHandle handle(ControlRef control) const override;
    [[nodiscard]] WindowHandle focusWindow() const override;
    [[nodiscard]] bool keyDown(int virtualKey) const override;
    void moveForm(int left, int top) override;
    [[nodiscard]] int formLeft() const override { return left_; }
    [[nodiscard]] int formTop() const override { return top_; }
    void showForm() override;
    void setTimer(ControlRef timer, Integer on) override;
    void sendCommand(ControlRef device, const Cp932& command) override;
    [[nodiscard]] Cp932 answer(ControlRef device) const override;
    [[nodiscard]] Cp932 timeOfDay() const override;
    void wait(int hundredths) override;
    void processMessages() override;
    [[nodiscard]] bool eventsWaiting() const override { return events_.waiting(); }
    void deliverEvent() override;
    void startWallClock(std::function<void()> routine) override;
    [[noreturn]] void endProgram() override;
    void showErrorReport(const RuntimeError& error) override;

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
    // Runs MAINFORM_END at once and destroys the form; the program ends at its next
    // message processing, with whatever MAINFORM_END threw.
    void close();

    // What the window shows.
    [[nodiscard]] const std::string& nameOf(ControlRef control) const;
    [[nodiscard]] std::optional<ControlRef> focusOwner() const;  // none: the program is inactive
    [[nodiscard]] bool timerOn() const { return ticks_.on(); }
    [[nodiscard]] bool visible() const { return visible_; }
    [[nodiscard]] std::size_t eventsQueued() const { return events_.size(); }
    // Every sound command sent since the previous call, as "DEVICE:COMMAND".
    [[nodiscard]] std::vector<Cp932> takeSoundCommands() { return std::exchange(soundLog_, {}); }
    // The text of the error report shown, if one was.
    [[nodiscard]] const std::optional<std::string>& errorReport() const { return errorReport_; }

  private:
    struct Control {
        std::string name;
        std::optional<ControlKind> kind;  // none: the form itself
        Cp932 text;
        Integer enabled = kTrue;
        Integer value = 0;
    };
    static constexpr int kFormIndex = 0;

    [[nodiscard]] const Control& control(ControlRef ref) const;
    [[nodiscard]] Control& control(ControlRef ref);
    [[nodiscard]] Control& control(ControlRef ref, ControlKind kind);
    [[nodiscard]] const Control& control(ControlRef ref, ControlKind kind) const;

    // Focus as the window system moves it.
    [[nodiscard]] bool canTakeFocus(int index) const;
    void moveFocus(std::optional<int> index);
    void enterText(ControlRef field, Cp932 text);

    // Time.
    void advanceTo(std::int64_t target);
    [[nodiscard]] std::int64_t nextHappening() const;
    void runHappeningsDue();
    void resumeDriver();
    void runWallClockIfDue();
    void destroyForm();
    void throwIfEnding();

    Options options_;
    std::vector<Control> controls_;  // index 0 is the form
    EventQueue events_;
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
    std::int64_t nextExpiry_ = 0;
    WallClockTrigger wallClock_;
    std::int64_t nextWallClockTick_ = 0;
    SimDriver* driver_ = nullptr;
    std::optional<std::int64_t> driverAt_;
    bool driverStarted_ = false;
    std::exception_ptr ending_;

    SimSoundBackend soundBackend_;
    SoundCommands sound_;
    std::vector<Cp932> soundLog_;
    std::optional<std::string> errorReport_;
};

}  // namespace zorabo
