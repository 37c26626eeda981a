// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "runtime/sim/sim_runtime.h"
#include "script.h"
#include "state/program.h"

namespace zorabo::scenario {

// What an expectation looks at: the runtime from launch on, the program's variables while
// it runs, its exit code once it has ended.
struct Observed {
    std::filesystem::path folder;  // the program's working folder
    SimRuntime* runtime = nullptr;
    const Program* program = nullptr;
    std::optional<int> exitCode;
};

// Nothing when the expectation holds, otherwise what was found instead, as a message shows
// it. Checking the sound commands consumes those sent so far.
[[nodiscard]] std::optional<std::string> check(const Expectation& expected, Observed& observed);

}  // namespace zorabo::scenario
