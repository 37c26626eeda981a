// SPDX-License-Identifier: GPL-3.0-or-later
#include "script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <limits>
#include <map>

#include "forms/virtual_keys.h"
#include "script_error.h"
#include "script_words.h"
#include "text/unicode.h"
#include "ui/main_form.h"

namespace zorabo::scenario {

namespace {

// Turns script text into the list of commands a play walks through. parseScript cuts the text into
// lines and splitWords a line into words; a LineReader then hands the words out to command(),
// which reads the arguments its verb needs and says whether the verb belongs before launch, after
// it or anywhere. Anything unexpected ends in LineReader::fail(), which throws a ScriptError with
// the line number. Control names are checked against the main form at this stage, so a misspelt
// one stops the script before any of it is played.
enum class Place { BeforeLaunch, AfterLaunch, Anywhere };

// Which controls a command may name.
enum class Target { Any, Clickable, EntryField, CheckBox, SoundDevice };

// Case does not matter. For letters and digits the virtual-key code equals the uppercase ASCII
// code, so a gives 65 and 7 gives 55. Any other name, the empty one included, gives nothing, and
// the caller words the message.
std::optional<int> virtualKey(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static const std::map<std::string, int, std::less<>> named{
        {"ENTER", vk::kEnter}, {"TAB", vk::kTab},       {"SHIFT", vk::kShift}, {"CTRL", vk::kCtrl},
        {"LEFT", vk::kLeft},   {"UP", vk::kUp},         {"RIGHT", vk::kRight}, {"DOWN", vk::kDown},
        {"PGUP", vk::kPageUp}, {"PGDN", vk::kPageDown},
    };
    if (const auto found = named.find(name); found != named.end()) {
        return found->second;
    }
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return name[0];
    }
    return std::nullopt;
}

// The form has no row of its own, so a null row stands for it. It can be clicked, but is no entry
// field, check box or sound device.
bool fits(Target target, const ControlRow* row) {
    if (row == nullptr) {  // the form itself
        return target == Target::Any || target == Target::Clickable;
    }
    switch (target) {
        case Target::Any:
            return true;
        case Target::Clickable:
            return row->kind != ControlKind::Timer && row->kind != ControlKind::SoundDevice;
        case Target::EntryField:
            return row->kind == ControlKind::EntryField;
        case Target::CheckBox:
            return row->kind == ControlKind::CheckBox;
        case Target::SoundDevice:
            return row->kind == ControlKind::SoundDevice;
    }
    return false;
}

// Whether the name is the form's or that of one of its controls that the target allows.
bool names(std::string_view name, Target target) {
    const FormDescription& form = mainForm();
    if (name == form.name) {
        return fits(target, nullptr);
    }
    const auto row = std::find_if(form.controls.begin(), form.controls.end(),
                                  [name](const ControlRow& r) { return r.name == name; });
    // The test against end() must come first, since an unknown name leaves no row to dereference.
    return row != form.controls.end() && fits(target, &*row);
}

const char* describe(Target target) {
    switch (target) {
        case Target::Any:
            return "a control name";
        case Target::Clickable:
            return "the name of a control one can click";
        case Target::EntryField:
            return "the name of an entry field";
        case Target::CheckBox:
            return "the name of a check box";
        case Target::SoundDevice:
            return "the name of a sound device";
    }
    return "";
}

// The words of one line, taken from left to right.
class LineReader {
  public:
    LineReader(std::vector<Word> words, int line) : words_(std::move(words)), line_(line) {}

    [[nodiscard]] bool atEnd() const { return next_ == words_.size(); }

    // The reference points into words_, which does not change after construction, so it stays
    // valid while further words are read.
    const Word& word(std::string_view what) {
        if (atEnd()) {
            fail(what, "the end of the line");
        }
        return words_[next_++];
    }

    // Verbs, keywords, control names and key names must stand without quotes; a quoted word is
    // refused even if its text would match.
    std::string bare(std::string_view what) {
        const Word& w = word(what);
        if (w.quoted) {
            fail(what, inQuotes(w.text));
        }
        return w.text;
    }

    // Takes a word with or without quotes.
    std::string text(std::string_view what) { return word(what).text; }

    Cp932 cp932(std::string_view what) { return convert(text(what)); }

    // Kept apart from cp932() so that expectation() can convert a word it has already taken.
    Cp932 convert(const std::string& utf8) const {
        std::optional<Cp932> converted = toCp932(utf8);
        if (!converted) {
            fail("a text that code page 932 can hold", inQuotes(utf8));
        }
        return *std::move(converted);
    }

    int integer(std::string_view what, int min, int max) {
        const std::string digits = text(what);
        int value = 0;
        // from_chars stops at the first character that is not part of the number, so 12x leaves
        // end short of the last character and is refused. A number too large for int sets ec
        // instead.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc{} || end != digits.data() + digits.size() || value < min ||
            value > max) {
            fail(what, inQuotes(digits));
        }
        return value;
    }

    int secondOfDay() {
        const std::string clock = text("a time of day HH:MM:SS");
        // Gives the two-digit number at this position, or -1, which the range tests below turn
        // away. It reads at + 1 without a check, so it may only be called once the length is known
        // to be 8.
        const auto part = [&clock](std::size_t at) {
            const char tens = clock[at];
            const char ones = clock[at + 1];
            return std::isdigit(static_cast<unsigned char>(tens)) &&
                           std::isdigit(static_cast<unsigned char>(ones))
                       ? (tens - '0') * 10 + (ones - '0')
                       : -1;
        };
        if (clock.size() == 8 && clock[2] == ':' && clock[5] == ':') {
            const int h = part(0);
            const int m = part(3);
            const int s = part(6);
            if (h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60) {
                // 07:30:15 gives (7 * 60 + 30) * 60 + 15 = 27015. The largest result is 86399, for
                // 23:59:59; 24:00:00 is refused.
                return (h * 60 + m) * 60 + s;
            }
        }
        fail("a time of day HH:MM:SS", inQuotes(clock));
    }

    int key() {
        const std::string name = bare("a key name");
        if (const auto code = virtualKey(name)) {
            return *code;
        }
        fail("a key name", inQuotes(name));
    }

    // Looks the name up on the main form and also checks its kind, so an existing control of the
    // wrong kind fails with the same message as an unknown one.
    std::string control(Target target) {
        std::string name = bare(describe(target));
        if (!names(name, target)) {
            fail(describe(target), inQuotes(name));
        }
        return name;
    }

    // The word must be one of the choices; gives its position among them.
    std::size_t choice(std::string_view what, std::initializer_list<std::string_view> choices) {
        const std::string chosen = bare(what);
        const auto found = std::find(choices.begin(), choices.end(), chosen);
        if (found == choices.end()) {
            fail(what, inQuotes(chosen));
        }
        // Callers compare this position with 0, so the order in which they list the choices
        // carries the meaning.
        return static_cast<std::size_t>(found - choices.begin());
    }

    // The reading methods take only the words they need; this catches any left over.
    void end() {
        if (!atEnd()) {
            fail("the end of the line", inQuotes(words_[next_].text));
        }
    }

    // Where the words so far end, to quote an expectation as written.
    [[nodiscard]] std::size_t endOffset() const { return words_[next_ - 1].end; }

    // Being noreturn, it can stand last in functions that return a value, such as secondOfDay()
    // and command(), with no return after it.
    [[noreturn]] void fail(std::string_view expected, std::string_view got) const {
        throw ScriptError(line_, "expected " + std::string(expected) + ", got " + std::string(got));
    }

  private:
    std::vector<Word> words_;
    std::size_t next_ = 0;
    int line_;
};

constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();

// Splits the word at its plus signs and keeps the order, so CTRL+a gives the code of Ctrl and then
// 65. An empty part, as in CTRL+ or +A, is no key name and makes the whole combination fail.
std::vector<int> keyCombination(LineReader& in) {
    const std::string combination = in.bare("keys KEY[+KEY...]");
    std::vector<int> keys;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = combination.find('+', start);
        // For the last part plus is npos, and npos - start is still larger than what remains, so
        // substr takes everything to the end.
        const std::optional<int> code = virtualKey(combination.substr(start, plus - start));
        if (!code) {
            in.fail("keys KEY[+KEY...]", inQuotes(combination));
        }
        keys.push_back(*code);
        if (plus == std::string::npos) {
            return keys;
        }
        start = plus + 1;
    }
}

Expectation expectation(LineReader& in) {
    const std::string what = in.bare("what to expect");
    if (what == "text") {
        std::string name = in.control(Target::Any);
        return ExpectText{std::move(name), in.cp932("a text")};
    }
    if (what == "enabled") {
        std::string name = in.control(Target::Any);
        // Position 0 is the word -1 and position 1 the word 0, so the field holds the number as
        // written; other spellings such as 1 are refused.
        return ExpectEnabled{std::move(name), in.choice("-1 or 0", {"-1", "0"}) == 0 ? -1 : 0};
    }
    if (what == "value") {
        std::string name = in.control(Target::CheckBox);
        return ExpectValue{std::move(name), in.integer("a check value 0..2", 0, 2)};
    }
    if (what == "focus") {
        std::string name = in.bare("a control name, MAINFORM or none");
        // Must be tested before the name lookup, which would refuse none unless a control had that
        // name. The empty optional means that nothing has the focus.
        if (name == "none") {
            return ExpectFocus{};
        }
        // Clickable lets the form's own name through and keeps timers and sound devices out.
        if (!names(name, Target::Clickable)) {
            in.fail("a control name, MAINFORM or none", inQuotes(name));
        }
        return ExpectFocus{std::move(name)};
    }
    if (what == "timer") {
        return ExpectTimer{in.choice("on or off", {"on", "off"}) == 0};
    }
    if (what == "var") {
        std::string name = in.bare("a variable name");
        const Word& value = in.word("a number or a quoted text");
        // The quotes decide the type: 5 expects the number 5, "5" expects the text. A bare word
        // that is not wholly a number is an error, never a text.
        if (value.quoted) {
            return ExpectVariable{std::move(name), in.convert(value.text)};
        }
        double number = 0;
        const char* last = value.text.data() + value.text.size();
        const auto [end, ec] = std::from_chars(value.text.data(), last, number);
        if (ec != std::errc{} || end != last) {
            in.fail("a number or a quoted text", inQuotes(value.text));
        }
        return ExpectVariable{std::move(name), number};
    }
    if (what == "sound") {
        ExpectSound sound;
        // Takes all remaining words, each one a command; with none the list stays empty, which is
        // not an error.
        while (!in.atEnd()) {
            sound.commands.push_back(in.cp932("a sound command"));
        }
        return sound;
    }
    if (what == "answer") {
        std::string name = in.control(Target::SoundDevice);
        return ExpectAnswer{std::move(name), in.cp932("a text")};
    }
    if (what == "file") {
        std::string name = in.text("a file name");
        return ExpectFile{std::move(name), in.cp932("the file's content")};
    }
    if (what == "nofile") {
        return ExpectFile{in.text("a file name"), std::nullopt};
    }
    if (what == "position") {
        const int left = in.integer("a left edge", kMinInt, kMaxInt);
        return ExpectPosition{left, in.integer("a top edge", kMinInt, kMaxInt)};
    }
    if (what == "visible") {
        return ExpectVisible{in.choice("yes or no", {"yes", "no"}) == 0};
    }
    if (what == "ended") {
        return ExpectEnded{in.integer("an exit code", kMinInt, kMaxInt)};
    }
    if (what == "error") {
        // The text may be left out; the optional is then empty.
        return ExpectError{in.atEnd() ? std::nullopt : std::optional(in.text("a text"))};
    }
    in.fail(
        "text, enabled, value, focus, timer, var, sound, answer, file, nofile, position, "
        "visible, ended or error",
        inQuotes(what));
}

// setUp() appends this name to the working folder's path, so a slash, which could lead into
// another folder, is refused, as are the empty name, . and .., which name no file.
std::string fileName(LineReader& in) {
    std::string name = in.text("a file name");
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        in.fail("a plain file name", inQuotes(name));
    }
    return name;
}

struct Parsed {
    Place place;
    Action action;
};

// Each branch takes just the words its verb needs and reports the verb's place. It does not judge
// either: parseScript checks afterwards that no word is left and that the place fits.
Parsed command(const std::string& verb, LineReader& in) {
    if (verb == "file") {
        std::string name = fileName(in);
        return {Place::BeforeLaunch, CreateFile{std::move(name), in.cp932("the file's content")}};
    }
    if (verb == "sound") {
        std::string name = fileName(in);
        return {Place::BeforeLaunch,
                CreateSound{std::move(name), in.integer("milliseconds", 0, kMaxInt)}};
    }
    if (verb == "clock") {
        return {Place::Anywhere, SetClock{in.secondOfDay()}};
    }
    if (verb == "screen") {
        const int width = in.integer("a screen width", 1, kMaxInt);
        return {Place::BeforeLaunch, SetScreen{width, in.integer("a screen height", 1, kMaxInt)}};
    }
    if (verb == "launch") {
        return {Place::BeforeLaunch, Launch{}};
    }
    if (verb == "wait") {
        return {Place::AfterLaunch, Wait{in.integer("milliseconds", 0, kMaxInt)}};
    }
    if (verb == "down" || verb == "up") {
        // The first key is read outside the loop, so down or up without a key is an error.
        Keys keys{{in.key()}, verb == "down"};
        while (!in.atEnd()) {
            keys.keys.push_back(in.key());
        }
        return {Place::AfterLaunch, std::move(keys)};
    }
    if (verb == "press") {
        return {Place::AfterLaunch, Press{keyCombination(in)}};
    }
    if (verb == "click") {
        return {Place::AfterLaunch, Click{in.control(Target::Clickable)}};
    }
    if (verb == "type" || verb == "paste") {
        std::string field = in.control(Target::EntryField);
        return {Place::AfterLaunch,
                EnterText{std::move(field), in.cp932("a text"), verb == "type"}};
    }
    if (verb == "move") {
        const int left = in.integer("a left edge", kMinInt, kMaxInt);
        return {Place::AfterLaunch, Move{left, in.integer("a top edge", kMinInt, kMaxInt)}};
    }
    if (verb == "deactivate") {
        return {Place::AfterLaunch, Deactivate{}};
    }
    if (verb == "activate") {
        return {Place::AfterLaunch, Activate{}};
    }
    if (verb == "close") {
        return {Place::AfterLaunch, Close{}};
    }
    if (verb == "expect") {
        Expectation expected = expectation(in);
        // Must be worked out before expected is moved from in the next line. Files can be checked
        // without a program, whereas the other expectations look at a runtime that exists only
        // from launch on.
        const bool onFiles = std::holds_alternative<ExpectFile>(expected);
        return {onFiles ? Place::Anywhere : Place::AfterLaunch, std::move(expected)};
    }
    in.fail("a command", inQuotes(verb));
}

}  // namespace

std::vector<Command> parseScript(std::string_view text) {
    std::vector<Command> commands;
    bool launched = false;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        // The newline is dropped along with its line. A last line without one gives npos: substr
        // above then takes the whole rest, and removing all of it ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

        std::vector<Word> words = splitWords(line, lineNumber);
        // A line without words yields no command but has been counted, so later messages still
        // name the right line.
        if (words.empty()) {
            continue;
        }
        // Fetched now because the next line moves the words into the reader.
        const std::size_t verbEnd = words.front().end;
        LineReader in(std::move(words), lineNumber);
        const std::string verb = in.bare("a command");
        Parsed parsed = command(verb, in);
        // The verb has been taken by now, so there is a last word whose end can be asked for.
        const std::size_t saidEnd = in.endOffset();
        in.end();

        if (parsed.place == Place::AfterLaunch && !launched) {
            in.fail("launch before " + verb, verb);
        }
        if (parsed.place == Place::BeforeLaunch && launched) {
            in.fail("a command that may follow launch", verb);
        }
        // Set only after both place checks, so the first launch passes as a command before launch,
        // while a second one is refused.
        launched = launched || std::holds_alternative<Launch>(parsed.action);

        std::string said;
        if (std::holds_alternative<Expectation>(parsed.action)) {
            // Cuts from behind the verb to the end of the last word and then strips the leading
            // blanks, so "expect   focus none  " leaves "focus none" for the failure message.
            said = std::string(line.substr(verbEnd, saidEnd - verbEnd));
            said.erase(0, said.find_first_not_of(" \t"));
        }
        commands.push_back({lineNumber, verb, std::move(said), std::move(parsed.action)});
    }
    return commands;
}

}  // namespace zorabo::scenario
