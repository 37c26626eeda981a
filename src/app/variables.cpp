// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/variables.h"

#include <charconv>
#include <functional>
#include <map>
#include <string>

namespace zorabo {

namespace {

using Getter = std::function<VariableValue(const Program&)>;

// Turns a pointer to a Program member into a function that reads the member from whichever Program
// it is given. The member's type picks the branch at compile time: Cp932 stays text, window
// handles and control references give their inner number, and the rest are cast to double. A
// member type that has no such cast needs a branch of its own.
template <typename T>
Getter get(T Program::*member) {
    return [member](const Program& p) -> VariableValue {
        const T& value = p.*member;
        if constexpr (std::is_same_v<T, Cp932>) {
            return value;
        } else if constexpr (std::is_same_v<T, WindowHandle>) {
            return static_cast<double>(value.value);
        } else if constexpr (std::is_same_v<T, ControlRef>) {
            return static_cast<double>(value.index);
        } else {
            return static_cast<double>(value);
        }
    };
}

// Makes the key from the member's own name, so the two cannot differ: FNO gives "FNO" and
// &Program::FNO.
#define ZORABO_VAR(name) \
    { #name, get(&Program::name) }

// Built on the first call and kept. It holds ways to read members, not values, so one table serves
// every Program. std::less<> lets find take a string_view without building a std::string.
const std::map<std::string, Getter, std::less<>>& scalars() {
    static const std::map<std::string, Getter, std::less<>> table{
        ZORABO_VAR(STPAGE),      ZORABO_VAR(ENDPAGE),   ZORABO_VAR(INTSEC),    ZORABO_VAR(CHIME),
        ZORABO_VAR(ELAPSEDTEXT), ZORABO_VAR(FORMX),     ZORABO_VAR(FORMY),     ZORABO_VAR(PAGECNT),
        ZORABO_VAR(KSEC),        ZORABO_VAR(PAGETICK),  ZORABO_VAR(RUNNING),   ZORABO_VAR(STARTED),
        ZORABO_VAR(STARTTEXT),   ZORABO_VAR(STARTMIN),  ZORABO_VAR(CLOCKTEXT), ZORABO_VAR(NOWMIN),
        ZORABO_VAR(ELAPMIN),     ZORABO_VAR(ELAPMM),    ZORABO_VAR(CTRLCNT),   ZORABO_VAR(FOCUSNO),
        ZORABO_VAR(KEYCMD),      ZORABO_VAR(FOCUSHWND), ZORABO_VAR(FOUNDNO),   ZORABO_VAR(FORMOBJ),
        ZORABO_VAR(KTIMEOBJ),    ZORABO_VAR(DPAGEOBJ),  ZORABO_VAR(STIMEOBJ),  ZORABO_VAR(CHIMEBOX),
        ZORABO_VAR(TIMEROBJ),    ZORABO_VAR(DINGOBJ),   ZORABO_VAR(CHIMEOBJ),  ZORABO_VAR(CLOCKOBJ),
        ZORABO_VAR(STARTOBJ),    ZORABO_VAR(PASSOBJ),   ZORABO_VAR(FNO),
    };
    return table;
}

#undef ZORABO_VAR

// "NAME(i)" -> element i of a focus-cycle table.
std::optional<VariableValue> tableElement(const Program& p, std::string_view name) {
    const auto open = name.find('(');
    if (open == std::string_view::npos || !name.ends_with(')')) {
        return std::nullopt;
    }
    // In "CTRL(3)" open is 4 and the size 7, so digits has 7 - 4 - 2 = 1 character, the "3".
    const std::string_view table = name.substr(0, open);
    const std::string_view digits = name.substr(open + 1, name.size() - open - 2);
    std::size_t i = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), i);
    // The parentheses must hold a number and nothing else: "3x" stops before the end, and empty
    // digits give an error. CTRL's size is the bound for all three tables, so the other two must
    // not be shorter.
    if (ec != std::errc{} || end != digits.data() + digits.size() || i >= p.CTRL.size()) {
        return std::nullopt;
    }
    if (table == "CTRLNAME") {
        return p.CTRLNAME[i];
    }
    if (table == "CTRL") {
        return static_cast<double>(p.CTRL[i].index);
    }
    if (table == "CTRLHWND") {
        return static_cast<double>(p.CTRLHWND[i].value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<VariableValue> variable(const Program& p, std::string_view name) {
    // No key in the scalar table contains a parenthesis, so a table element always falls through
    // to tableElement.
    const auto found = scalars().find(name);
    if (found != scalars().end()) {
        return found->second(p);
    }
    return tableElement(p, name);
}

}  // namespace zorabo
