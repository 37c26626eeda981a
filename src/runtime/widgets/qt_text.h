// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string_view>

#include "text/cp932.h"

namespace zorabo {

// The program's code page 932 texts as Qt shows them, and back. A character that code
// page 932 cannot hold becomes "?", as the system's own conversion does.
[[nodiscard]] QString toQString(const Cp932& text);
// The form description's UTF-8 texts.
[[nodiscard]] QString utf8ToQString(std::string_view utf8);
[[nodiscard]] Cp932 fromQString(const QString& text);

}  // namespace zorabo
