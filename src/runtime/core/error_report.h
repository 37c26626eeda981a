// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "errors/runtime_error.h"

namespace zorabo {

// The error report's text (UTF-8, Japanese): error number and its meaning, where it
// happened and what went wrong.
[[nodiscard]] std::string errorReportText(const RuntimeError& error);

}  // namespace zorabo
