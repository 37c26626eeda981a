// SPDX-License-Identifier: GPL-3.0-or-later
#include "script_words.h"

#include "script_error.h"

namespace zorabo::scenario {

namespace {

// Cuts one script line into words in a single left-to-right scan, and turns text back into quoted
// form for messages. The scan skips blanks, then reads either a quoted text or a bare word, until
// the line or a comment ends it. Carriage return counts as blank, so lines with CRLF endings leave
// no stray character on the last word.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

char escaped(char c, int lineNumber) {
    switch (c) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case 'r':
            return '\r';
        case 'n':
            return '\n';
        default:
            throw ScriptError(lineNumber, "expected one of the escapes \\\" \\\\ \\r \\n, got \\" +
                                              std::string(1, c));
    }
}

}  // namespace

std::vector<Word> splitWords(std::string_view line, int lineNumber) {
    std::vector<Word> words;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        if (i == line.size() || line[i] == '#') {
            return words;
        }
        Word word;
        if (line[i] == '"') {
            word.quoted = true;
            for (++i;; ++i) {
                if (i == line.size()) {
                    throw ScriptError(lineNumber,
                                      "expected a closing quote, got the end of the line");
                }
                // Only an unescaped quote gets here, because the escape branch below consumes the
                // character after a backslash.
                if (line[i] == '"') {
                    break;
                }
                if (line[i] == '\\') {
                    if (++i == line.size()) {
                        throw ScriptError(lineNumber,
                                          "expected an escape, got the end of the line");
                    }
                    word.text += escaped(line[i], lineNumber);
                } else {
                    word.text += line[i];
                }
            }
            ++i;
            // Text glued to a closing quote is refused: "a"b throws, while "a"#b yields a and
            // starts a comment.
            if (i < line.size() && !isBlank(line[i]) && line[i] != '#') {
                throw ScriptError(lineNumber, "expected a blank after the closing quote, got " +
                                                  inQuotes(line.substr(i, 1)));
            }
        } else {
            // A quote inside a bare word is an ordinary character, so a"b stays one unquoted word.
            while (i < line.size() && !isBlank(line[i]) && line[i] != '#') {
                word.text += line[i++];
            }
        }
        // For say "hi" the ends are 3 and 8, the second counting both quotes.
        word.end = i;
        words.push_back(std::move(word));
    }
}

// Escapes exactly what splitWords resolves, so single-word output reads back as the same text.
std::string inQuotes(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out + '"';
}

}  // namespace zorabo::scenario
