// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace zorabo::bench {

// One measurement for bench/run, which lays the lines out: name, value, unit and a note
// (the goal where there is one), separated by tabs.
inline void printResult(std::string_view name, std::string_view value, std::string_view unit,
                        std::string_view note = {}) {
    std::cout << name << '\t' << value << '\t' << unit << '\t' << note << std::endl;
}

[[nodiscard]] inline std::string fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

}  // namespace zorabo::bench
