// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "state/program.h"
#include "text/cp932.h"

namespace zorabo {

// A program variable's value as a test reads it: numbers (Integer, Float, window handles,
// control references as their index) or texts.
using VariableValue = std::variant<double, Cp932>;

// The variable of that name ("STPAGE", table elements as "CTRLHWND(3)"); nullopt if the
// program has no such variable.
[[nodiscard]] std::optional<VariableValue> variable(const Program& p, std::string_view name);

}  // namespace zorabo
