// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/variables.h"
#include "text/cp932.h"

namespace zorabo::scenario {

// Before launch.
struct CreateFile {
    std::string name;
    Cp932 content;
};
struct CreateSound {
    std::string name;
    int ms = 0;
};
struct SetScreen {
    int width = 0, height = 0;
};
struct Launch {};

// Before or after launch: the time of day (at launch, or from now on).
struct SetClock {
    int secondOfDay = 0;
};

// After launch: what the user does.
struct Wait {
    int ms = 0;
};
struct Keys {
    std::vector<int> keys;  // virtual-key codes
    bool down = true;
};
struct Press {
    std::vector<int> keys;
};
struct Click {
    std::string control;
};
struct EnterText {
    std::string field;
    Cp932 text;
    bool typed = true;  // false: pasted, unfiltered
};
struct Move {
    int left = 0, top = 0;
};
struct Deactivate {};
struct Activate {};
struct Close {};

// Expectations.
struct ExpectText {
    std::string control;
    Cp932 text;
};
struct ExpectEnabled {
    std::string control;
    int enabled = 0;
};
struct ExpectValue {
    std::string control;
    int value = 0;
};
struct ExpectFocus {
    std::optional<std::string> control;  // the form by its own name; none: nothing
};
struct ExpectTimer {
    bool on = false;
};
struct ExpectVariable {
    std::string name;
    VariableValue value;
};
struct ExpectSound {
    std::vector<Cp932> commands;  // "DEVICE:COMMAND"
};
struct ExpectAnswer {
    std::string device;
    Cp932 text;
};
struct ExpectFile {
    std::string name;
    std::optional<Cp932> content;  // none: no such file
};
struct ExpectPosition {
    int left = 0, top = 0;
};
struct ExpectVisible {
    bool visible = false;
};
struct ExpectEnded {
    int exitCode = 0;
};
struct ExpectError {
    std::optional<std::string> text;  // UTF-8; the report contains it
};

using Expectation = std::variant<ExpectText, ExpectEnabled, ExpectValue, ExpectFocus, ExpectTimer,
                                 ExpectVariable, ExpectSound, ExpectAnswer, ExpectFile,
                                 ExpectPosition, ExpectVisible, ExpectEnded, ExpectError>;

using Action = std::variant<CreateFile, CreateSound, SetScreen, Launch, SetClock, Wait, Keys, Press,
                            Click, EnterText, Move, Deactivate, Activate, Close, Expectation>;

struct Command {
    int line = 0;
    std::string verb;  // the command's first word, for messages
    std::string said;  // an expectation as written, without "expect"
    Action action;
};

// Reads a whole script. A line that cannot be read, or a command out of its place (input
// before launch, a setting after it), is a ScriptError naming the line.
[[nodiscard]] std::vector<Command> parseScript(std::string_view text);

}  // namespace zorabo::scenario
