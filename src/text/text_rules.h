// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/cp932.h"

namespace zorabo {

// Shortest decimal text of a whole number: digits, with a leading "-" when negative.
[[nodiscard]] Cp932 numberText(double wholeNumber);

// Every single-byte character becomes its full-width counterpart in code page 932
// ("0" -> 0x82 0x4F, ":" -> 0x81 0x46, "-" -> 0x81 0x7C, " " -> 0x81 0x40, half-width
// katakana to their ordinary forms, ...); double-byte characters pass unchanged, and so
// does a character without a full-width form (a control character, a byte that is no
// character of the code page).
[[nodiscard]] Cp932 fullWidth(const Cp932& text);

// Leading and trailing ASCII and full-width blanks removed; a trail byte is never a blank.
[[nodiscard]] Cp932 trimBlanks(const Cp932& text);

// The numeric value of a typed entry: decimal with point and D/E exponent, "&H" hexadecimal,
// "&O" octal; 0 where the text does not start as a number. A decimal too large for a double
// gives +-infinity, which every range check refuses.
[[nodiscard]] double textToNumber(const Cp932& text);

// A component of a time (hours, minutes, seconds) in two digits: its number text from 10 on,
// a leading "0" from 1 to 9, "00" for 0 or less.
[[nodiscard]] Cp932 twoDigitField(double value);

// Minutes since midnight of an "HH:MM" text: the value of its first two characters times 60
// plus the value of its last two.
[[nodiscard]] double clockMinutes(const Cp932& hhmm);

}  // namespace zorabo
