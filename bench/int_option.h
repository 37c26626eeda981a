// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zorabo::bench {

// The whole number given as `--name N` on the command line, or the fallback.
[[nodiscard]] inline int intOption(int argc, char** argv, std::string_view name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == name) {
            std::size_t used = 0;
            const int value = std::stoi(argv[i + 1], &used);
            if (used != std::string_view(argv[i + 1]).size() || value < 0) {
                throw std::invalid_argument(std::string(name) + " takes a whole number");
            }
            return value;
        }
    }
    return fallback;
}

}  // namespace zorabo::bench
