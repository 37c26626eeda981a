// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/cp932.h"

namespace zorabo {

// Conversions between the program's code page 932 texts and UTF-8, through the system's
// converter. A text with no counterpart gives nullopt (toCp932) or is decoded with U+FFFD
// for each byte that is not code page 932 (toUtf8).
[[nodiscard]] std::optional<Cp932> toCp932(std::string_view utf8);
[[nodiscard]] std::string toUtf8(const Cp932& text);

// The full-width form of a text of single-byte characters: ASCII to its full-width forms,
// half-width katakana by Unicode's compatibility composition to their ordinary forms (a kana
// and its voiced sound mark to the voiced kana); nullopt when the text or its full-width
// form is not code page 932.
[[nodiscard]] std::optional<Cp932> fullWidthForm(const Cp932& singleByteText);

}  // namespace zorabo
