// SPDX-License-Identifier: GPL-3.0-or-later
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "errors/runtime_error.h"
#include "settings/settings_file.h"
#include "text/text_rules.h"

namespace zorabo {

namespace {

// Turns the settings line into a Settings and back. Parsing walks one FieldReader over the content
// from left to right: each read takes its field off the front of the shared remainder, so the
// reads must follow the order of the line, with the text last. A malformed field ends the parse
// with a RuntimeError that gives its number and its name from this table. Formatting writes the
// same order and picks the quoting by what the text holds.
constexpr std::array<std::string_view, 7> kFieldNames = {
    "form left", "form top", "start page", "end page", "interval", "chime", "elapsed time"};

// Far more than any value the writer produces; a longer field is not a settings line.
constexpr std::size_t kIntegerFieldLimit = 40;
constexpr std::size_t kTextFieldLimit = 255;

constexpr int kIntegerMin = -32768;
constexpr int kIntegerMax = 32767;

constexpr char kQuote = '"';

[[nodiscard]] bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}
// A colon ends an unquoted field as a comma does: an unquoted 00:00 reads as 00, while the quoted
// "00:00" keeps its colon.
[[nodiscard]] bool isSeparator(char c) {
    return c == ',' || c == ':' || isLineEnd(c);
}

// The field's bytes as they can safely appear in a message: control and non-ASCII bytes
// become \xNN.
[[nodiscard]] std::string printable(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0x83 would be negative and print with its sign
        // extended; as unsigned it gives \x83.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            text += c;
        } else {
            // Backslash, x, two hex digits and the closing null.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", b);
            text += escaped;
        }
    }
    return text;
}

// Takes the fields of the line one after the other; every malformed field is thrown as
// the runtime error that names the file and the field.
class FieldReader {
  public:
    // Keeps views only, so both arguments must outlive the reader. cut_ remembers that bytes were
    // dropped, which later tells a field beyond the limit from one that is missing.
    FieldReader(std::string_view content, std::string_view fileName)
        : rest_(content.substr(0, kSettingsReadLimit)),
          cut_(content.size() > kSettingsReadLimit),
          fileName_(fileName) {}

    [[nodiscard]] Integer readInteger(int field) {
        const std::string_view raw = readUnquoted(field, kIntegerFieldLimit);
        if (raw.empty()) {
            fail(error_number::kTypeMismatch, field, "is empty");
        }
        std::string_view digits = raw;
        const bool negative = digits.front() == '-';
        if (negative || digits.front() == '+') {
            digits.remove_prefix(1);
        }
        if (digits.empty()) {
            failOn(error_number::kTypeMismatch, field, raw, "is not a whole number");
        }
        // Collected without its sign, since -32768 has a magnitude one above the largest positive
        // value.
        int magnitude = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') {
                failOn(error_number::kTypeMismatch, field, raw, "is not a whole number");
            }
            // Stop growing once past the range; the digits still have to be checked.
            if (magnitude <= kIntegerMax + 1) {
                // The last step taken starts from at most 32768 and gives at most 327689, so even
                // 40 digits cannot overflow the int.
                magnitude = magnitude * 10 + (c - '0');
            }
        }
        // The sign goes on before the range check: "-32768" passes, "32768" is an overflow.
        const int value = negative ? -magnitude : magnitude;
        if (value < kIntegerMin || value > kIntegerMax) {
            failOn(error_number::kOverflow, field, raw, "is outside -32768..32767");
        }
        return static_cast<Integer>(value);
    }

    // A quoted text runs to the closing quote or, without one, to the end of its line.
    [[nodiscard]] Cp932 readText(int field) {
        // Throws when nothing is left, so front() below has a byte to look at.
        skipBlanks(field);
        if (rest_.front() != kQuote) {
            return Cp932(std::string(readUnquoted(field, kTextFieldLimit)));
        }
        rest_.remove_prefix(1);
        std::size_t end = 0;
        // Going byte by byte cannot mistake half a character for a quote or line end: the second
        // bytes of code page 932 start at 0x40, above all of these.
        while (end < rest_.size() && rest_[end] != kQuote && !isLineEnd(rest_[end])) {
            // A text of exactly 255 bytes passes; a 256th byte throws.
            if (end == kTextFieldLimit) {
                failTooLong(field, kTextFieldLimit);
            }
            ++end;
        }
        // The closing quote and what follows stay in the remainder, so no field can be read after
        // a quoted text.
        return Cp932(std::string(rest_.substr(0, end)));
    }

  private:
    void skipBlanks(int field) {
        while (!rest_.empty() && rest_.front() == ' ') {
            rest_.remove_prefix(1);
        }
        // Must come before the plain check for an empty remainder, which would report the file as
        // ended although it goes on.
        if (rest_.empty() && cut_) {
            fail(error_number::kOverflow, field,
                 "is not within the first " + std::to_string(kSettingsReadLimit) +
                     " bytes of the file");
        }
        if (rest_.empty()) {
            fail(error_number::kInputPastEnd, field, "is missing: the file ends before it");
        }
    }

    // The bytes up to the next separator, which is consumed with them; trailing blanks
    // are not part of the value.
    [[nodiscard]] std::string_view readUnquoted(int field, std::size_t limit) {
        skipBlanks(field);
        std::size_t end = 0;
        while (end < rest_.size() && !isSeparator(rest_[end])) {
            // Trailing blanks count here, as they are trimmed only later: "12" followed by 39
            // blanks is too long for a limit of 40.
            if (end == limit) {
                failTooLong(field, limit);
            }
            ++end;
        }
        std::string_view value = rest_.substr(0, end);
        rest_.remove_prefix(end);
        skipSeparator();
        while (!value.empty() && value.back() == ' ') {
            value.remove_suffix(1);
        }
        return value;
    }

    // CR LF counts as one separator; taken as two, it would put an empty field between two lines.
    void skipSeparator() {
        if (rest_.empty()) {
            return;
        }
        const bool carriageReturn = rest_.front() == '\r';
        rest_.remove_prefix(1);
        if (carriageReturn && !rest_.empty() && rest_.front() == '\n') {
            rest_.remove_prefix(1);
        }
    }

    // Fields are numbered from 1, so `field` must be 1 to 7 to stay within the names.
    [[noreturn]] void fail(int number, int field, const std::string& what) const {
        throw RuntimeError(number, std::string(fileName_) + ": field " + std::to_string(field) +
                                       " (" + std::string(kFieldNames[field - 1]) + ") " + what);
    }

    [[noreturn]] void failOn(int number, int field, std::string_view raw,
                             std::string_view what) const {
        fail(number, field, "\"" + printable(raw) + "\" " + std::string(what));
    }

    [[noreturn]] void failTooLong(int field, std::size_t limit) const {
        fail(error_number::kOverflow, field, "is longer than " + std::to_string(limit) + " bytes");
    }

    std::string_view rest_;
    bool cut_;
    std::string_view fileName_;
};

}  // namespace

Settings formDefaults() {
    return {377, 221, 12, 240, 10, kFalse, Cp932("00:00")};
}

std::string formatSettingsLine(const Settings& settings) {
    std::string line;
    for (const Integer value : {settings.formX, settings.formY, settings.startPage,
                                settings.endPage, settings.interval, settings.chime}) {
        line += numberText(value).bytes();
        line += ',';
    }
    const std::string& text = settings.elapsedText.bytes();
    // Within quotes, a text such as a"b would read back as a, because the reader stops at the next
    // quote.
    const bool quoted = text.find(kQuote) == std::string::npos;
    if (quoted) {
        line += kQuote;
    }
    line += text;
    if (quoted) {
        line += kQuote;
    }
    line += "\r\n";
    return line;
}

// The first malformed field throws, so a partly filled Settings is never returned.
Settings parseSettings(std::string_view content, std::string_view fileName) {
    FieldReader reader(content, fileName);
    Settings settings;
    settings.formX = reader.readInteger(1);
    settings.formY = reader.readInteger(2);
    settings.startPage = reader.readInteger(3);
    settings.endPage = reader.readInteger(4);
    settings.interval = reader.readInteger(5);
    settings.chime = reader.readInteger(6);
    settings.elapsedText = reader.readText(7);
    return settings;
}

}  // namespace zorabo
