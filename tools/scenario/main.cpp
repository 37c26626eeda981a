// SPDX-License-Identifier: GPL-3.0-or-later
// zorabo-scenario SCRIPT...: plays each scenario script against the whole program on the
// simulated runtime and says which passed.
#include <fstream>
#include <iostream>
#include <iterator>

#include "scenario_run.h"

namespace {

using zorabo::scenario::Failure;

std::vector<Failure> playFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {{0, "expected a readable script file, got none"}};
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    try {
        return zorabo::scenario::playScript(text);
    } catch (const std::exception& error) {
        return {{0, std::string("expected the script to play, got ") + error.what()}};
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: zorabo-scenario SCRIPT...\n";
        return 2;
    }
    int passed = 0;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const std::vector<Failure> failures = playFile(name);
        if (failures.empty()) {
            ++passed;
            std::cout << "ok " << name << '\n';
        } else {
            ++failed;
            for (const Failure& failure : failures) {
                std::cout << "FAIL " << name << ':' << failure.line << ": " << failure.message
                          << '\n';
            }
        }
        std::cout.flush();
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    // Status 1 means at least one script failed; 2, returned above, is kept for a call that names
    // no script.
    return failed == 0 ? 0 : 1;
}
