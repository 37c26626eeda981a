// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorabo::scenario {

// One word of a script line: a bare word, or a double-quoted text with its escapes
// resolved. `end` is the offset in the line just past it.
struct Word {
    std::string text;
    bool quoted = false;
    std::size_t end = 0;
};

// The words of one line; a '#' outside a quoted text starts a comment. A quoted text may
// hold the escapes \" \\ \r \n. A malformed quoted text is a ScriptError on that line.
[[nodiscard]] std::vector<Word> splitWords(std::string_view line, int lineNumber);

// A text as messages show it: double-quoted, with the escapes a script would use.
[[nodiscard]] std::string inQuotes(std::string_view text);

}  // namespace zorabo::scenario
