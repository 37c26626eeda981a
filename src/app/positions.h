// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <utility>

#include "errors/runtime_error.h"

namespace zorabo {

// Runs f; a runtime error leaving it without a position gets this one.
template <typename F>
void atPosition(const char* position, F&& f) {
    try {
        std::forward<F>(f)();
    } catch (RuntimeError& error) {
        if (error.position().empty()) {
            error.setPosition(position);
        }
        throw;
    }
}

}  // namespace zorabo
