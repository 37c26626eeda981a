// SPDX-License-Identifier: GPL-3.0-or-later
#include "expectations.h"

#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "script_words.h"
#include "text/unicode.h"

namespace zorabo::scenario {

namespace {

// Compares what a scenario script expects with the state of the simulated program. check() hands
// the expectation to a visitor, which picks the overload for its kind, reads the actual state
// through the observed runtime, program, folder or exit code, and returns nothing if the
// expectation holds. Otherwise it returns the value found, as text for the failure message. The
// shown() overloads produce that text for code page strings, lists and variables.
std::string shown(const Cp932& text) {
    return inQuotes(toUtf8(text));
}

std::string shown(const std::vector<Cp932>& texts) {
    std::string out = "[";
    for (const Cp932& text : texts) {
        if (out.size() > 1) {
            out += ' ';
        }
        out += shown(text);
    }
    return out + "]";
}

// Fifteen significant digits print 0.1 as 0.1, without the binary rounding error that 17 digits
// would reveal.
std::string shown(const VariableValue& value) {
    if (const auto* text = std::get_if<Cp932>(&value)) {
        return shown(*text);
    }
    std::ostringstream number;
    number << std::setprecision(15) << std::get<double>(value);
    return number.str();
}

// An empty result means success. Callers build the found text before the call, so it must be valid
// to compute even when the expectation holds.
std::optional<std::string> unless(bool holds, std::string found) {
    if (holds) {
        return std::nullopt;
    }
    return found;
}

// Binary mode keeps line ends as they are in the file. An empty file gives an empty string, which
// differs from the empty optional for a file that cannot be opened.
std::optional<std::string> fileContent(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// std::visit needs a call operator for every alternative of Expectation, so a new kind of
// expectation does not compile until it is handled here.
class Checker {
  public:
    explicit Checker(Observed& observed) : seen_(observed) {}

    std::optional<std::string> operator()(const ExpectText& e) const {
        const Cp932 text = rt().text(control(e.control));
        return unless(text == e.text, shown(text));
    }

    std::optional<std::string> operator()(const ExpectEnabled& e) const {
        const Integer enabled = rt().enabled(control(e.control));
        return unless(enabled == e.enabled, std::to_string(enabled));
    }

    std::optional<std::string> operator()(const ExpectValue& e) const {
        const Integer value = rt().value(control(e.control));
        return unless(value == e.value, std::to_string(value));
    }

    std::optional<std::string> operator()(const ExpectFocus& e) const {
        const std::optional<ControlRef> owner = rt().focusOwner();
        std::optional<std::string> name;
        if (owner) {
            name = rt().nameOf(*owner);
        }
        return unless(name == e.control, name.value_or("none"));
    }

    std::optional<std::string> operator()(const ExpectTimer& e) const {
        return unless(rt().timerOn() == e.on, rt().timerOn() ? "on" : "off");
    }

    std::optional<std::string> operator()(const ExpectVariable& e) const {
        // This has to come before the lookup, which dereferences the program. Both early messages
        // are failures whatever value was expected.
        if (seen_.program == nullptr) {
            return "no running program";
        }
        const std::optional<VariableValue> value = variable(*seen_.program, e.name);
        if (!value) {
            return "no variable of that name";
        }
        // Variants are equal only if they hold the same type, so the number 1 does not match the
        // text "1".
        return unless(*value == e.value, shown(*value));
    }

    std::optional<std::string> operator()(const ExpectSound& e) const {
        const std::vector<Cp932> sent = rt().takeSoundCommands();
        // The whole list must match, in number and order of commands.
        return unless(sent == e.commands, shown(sent));
    }

    std::optional<std::string> operator()(const ExpectAnswer& e) const {
        const Cp932 answer = rt().answer(control(e.device));
        return unless(answer == e.text, shown(answer));
    }

    std::optional<std::string> operator()(const ExpectFile& e) const {
        const std::optional<std::string> content = fileContent(seen_.folder / e.name);
        if (!content) {
            // An expectation without content says that the file must be absent, so a missing file
            // satisfies just that one.
            return unless(!e.content, "no such file");
        }
        // If absence was expected but the file exists, the first operand is false and the content
        // found is reported.
        return unless(e.content && content == e.content->bytes(), shown(Cp932(*content)));
    }

    std::optional<std::string> operator()(const ExpectPosition& e) const {
        const int left = rt().formLeft();
        const int top = rt().formTop();
        return unless(left == e.left && top == e.top,
                      std::to_string(left) + " " + std::to_string(top));
    }

    std::optional<std::string> operator()(const ExpectVisible& e) const {
        return unless(rt().visible() == e.visible, rt().visible() ? "yes" : "no");
    }

    std::optional<std::string> operator()(const ExpectEnded& e) const {
        if (!seen_.exitCode) {
            return "the program still running";
        }
        return unless(*seen_.exitCode == e.exitCode, "ended " + std::to_string(*seen_.exitCode));
    }

    std::optional<std::string> operator()(const ExpectError& e) const {
        if (!seen_.exitCode) {
            return "the program still running";
        }
        const std::optional<std::string>& report = rt().errorReport();
        if (!report) {
            return "ended " + std::to_string(*seen_.exitCode) + " without an error report";
        }
        // Three things must come together: an exit code other than 0, a report, and, if a text is
        // given, that text somewhere within the report. Without a text, whatever the report says
        // is accepted.
        const bool holds =
            *seen_.exitCode != 0 && (!e.text || report->find(*e.text) != std::string::npos);
        return unless(holds, "ended " + std::to_string(*seen_.exitCode) + " after the report " +
                                 inQuotes(*report));
    }

  private:
    // The runtime pointer is dereferenced unchecked, so the caller must have set it for
    // expectations that read the runtime.
    [[nodiscard]] SimRuntime& rt() const { return *seen_.runtime; }
    [[nodiscard]] ControlRef control(const std::string& name) const { return rt().find(name); }

    // Held by reference, so the observed state must outlive the checker; in check() the checker
    // lasts just for the one visit.
    Observed& seen_;
};

}  // namespace

std::optional<std::string> check(const Expectation& expected, Observed& observed) {
    return std::visit(Checker(observed), expected);
}

}  // namespace zorabo::scenario
