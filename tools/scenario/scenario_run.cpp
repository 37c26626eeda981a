// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenario_run.h"

#include <fstream>
#include <stdexcept>

#include "app/shell.h"
#include "script_error.h"
#include "wave_file.h"
#include "work_folder.h"

namespace zorabo::scenario {

namespace {

// Carries out a parsed script in two phases that share one cursor, next_. play() takes the
// commands before launch and those left once the program has ended; while runProgram is on the
// stack, the runtime calls resume(), which feeds commands from the same cursor to act() and hands
// back the moment to go on at. If the script runs out first, ScriptEnd unwinds the program back to
// launch(). Expectations that do not hold collect in failures_ in both phases.
constexpr std::int64_t kPressStepMs = 100;

// Thrown from inside the program's waits when the script has no more commands: it unwinds
// through the still running program back to the play.
struct ScriptEnd {};

// Merges several lambdas into one callable for std::visit. A lambda that names the alternative's
// type wins over the const auto& one, which therefore only gets the types left over.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error that shows only then is still seen by the test
    // below.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace

std::vector<Failure> playScript(std::string_view text) {
    std::vector<Command> commands;
    try {
        commands = parseScript(text);
    } catch (const ScriptError& error) {
        return {{error.line(), error.what()}};
    }
    // The run keeps a reference to the commands and uses the folder's path, so both are locals
    // that outlive it.
    const WorkFolder folder;
    return ScenarioRun(commands, folder.path()).play();
}

std::vector<Failure> ScenarioRun::play() {
    while (next_ < commands_.size()) {
        // The cursor moves on before the command is carried out, because launch() does not return
        // until the program is over and resume() must start at the command after it.
        const Command& command = commands_[next_++];
        if (std::holds_alternative<Launch>(command.action)) {
            launch();
        } else if (const auto* expected = std::get_if<Expectation>(&command.action)) {
            expect(command, *expected);
        } else if (runtime_) {
            // Once runtime_ is set, control is back here only after the program has ended, so
            // input has nobody to receive it; the rest of the script is dropped.
            const std::string rule = "expected only expectations after the program ended";
            failures_.push_back({command.line, rule + ", got " + command.verb});
            break;
        } else {
            setUp(command);
        }
    }
    return failures_;
}

void ScenarioRun::launch() {
    runtime_.emplace(options_);
    observed_.runtime = &*runtime_;
    runtime_->setDriver(*this);
    try {
        // If ScriptEnd is thrown, this assignment never happens and exitCode stays empty.
        observed_.exitCode = runProgram(*runtime_, options_.folder,
                                        [this](const Program& p) { observed_.program = &p; });
    } catch (const ScriptEnd&) {
    }
    // The program must not be looked at after its run, whichever way that ended. The runtime
    // stays, since later expectations still look at it.
    observed_.program = nullptr;
    pressed_.clear();
}

void ScenarioRun::setUp(const Command& command) {
    std::visit(
        Overloaded{
            [this](const CreateFile& c) { writeFile(options_.folder / c.name, c.content.bytes()); },
            [this](const CreateSound& c) { writeSilentWave(options_.folder / c.name, c.ms); },
            [this](const SetClock& c) { options_.launchSecondOfDay = c.secondOfDay; },
            [this](const SetScreen& c) {
                options_.screenWidth = c.width;
                options_.screenHeight = c.height;
            },
            [](const auto&) { throw std::logic_error("not a command before launch"); },
        },
        command.action);
}

std::int64_t ScenarioRun::resume() {
    const std::int64_t now = runtime_->now();
    if (!pressed_.empty()) {
        // Second half of a press: the keys come up in reverse order, so CTRL+A releases A before
        // Ctrl. A press at 1000 ms asks to resume at 1100 for the release, which asks for 1200
        // before the next command.
        for (auto key = pressed_.rbegin(); key != pressed_.rend(); ++key) {
            runtime_->releaseKey(*key);
        }
        pressed_.clear();
        return now + kPressStepMs;
    }
    // Commands that take no time run back to back at the same moment; the first one that yields a
    // moment ends the loop.
    while (next_ < commands_.size()) {
        if (const std::optional<std::int64_t> at = act(commands_[next_++])) {
            return *at;
        }
    }
    throw ScriptEnd{};
}

std::optional<std::int64_t> ScenarioRun::act(const Command& command) {
    using Resume = std::optional<std::int64_t>;
    // An empty result lets resume() go straight on to the next command.
    constexpr Resume kGoOn;
    SimRuntime& rt = *runtime_;
    const std::int64_t now = rt.now();
    return std::visit(
        Overloaded{
            [&](const Wait& c) -> Resume { return now + c.ms; },
            [&](const Press& c) -> Resume {
                for (const int key : c.keys) {
                    rt.pressKey(key);
                }
                pressed_ = c.keys;
                return now + kPressStepMs;
            },
            [&](const Close&) -> Resume {
                rt.close();  // the runtime ends the program as soon as this returns
                return now;
            },
            [&](const SetClock& c) -> Resume {
                rt.setClock(c.secondOfDay);
                return kGoOn;
            },
            [&](const Keys& c) -> Resume {
                for (const int key : c.keys) {
                    c.down ? rt.pressKey(key) : rt.releaseKey(key);
                }
                return kGoOn;
            },
            [&](const Click& c) -> Resume {
                rt.click(rt.find(c.control));
                return kGoOn;
            },
            [&](const EnterText& c) -> Resume {
                c.typed ? rt.type(rt.find(c.field), c.text) : rt.paste(rt.find(c.field), c.text);
                return kGoOn;
            },
            [&](const Move& c) -> Resume {
                rt.dragForm(c.left, c.top);
                return kGoOn;
            },
            [&](const Deactivate&) -> Resume {
                rt.deactivate();
                return kGoOn;
            },
            [&](const Activate&) -> Resume {
                rt.activate();
                return kGoOn;
            },
            [&](const Expectation& e) -> Resume {
                expect(command, e);
                return kGoOn;
            },
            [](const auto&) -> Resume { throw std::logic_error("not a command after launch"); },
        },
        command.action);
}

void ScenarioRun::expect(const Command& command, const Expectation& expected) {
    if (const std::optional<std::string> found = check(expected, observed_)) {
        failures_.push_back({command.line, "expected " + command.said + ", got " + *found});
    }
}

}  // namespace zorabo::scenario
