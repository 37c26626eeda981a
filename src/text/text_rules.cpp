// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/text_rules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "text/unicode.h"

namespace zorabo {
namespace {

// Bytes of the character that starts at `index`: two for a lead byte with a byte after it.
std::size_t characterLength(std::string_view bytes, std::size_t index) {
    const bool lead = isLeadByte(static_cast<unsigned char>(bytes[index]));
    return lead && index + 1 < bytes.size() ? 2 : 1;
}

bool isBlank(std::string_view character) {
    return character == " " || character == "\x81\x40";
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSign(char c) {
    return c == '+' || c == '-';
}

// The digit's value in any base up to 16, or -1 for a character that is no digit.
int digitValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The unsigned number formed by the leading digits of `base` in `digits`; 0 when none.
double unsignedValue(std::string_view digits, int base) {
    double value = 0;
    for (const char c : digits) {
        const int digit = digitValue(c);
        if (digit < 0 || digit >= base) {
            break;
        }
        value = value * base + digit;
    }
    return value;
}

// Reads the decimal form at the start of a text: [sign] digits [. digits] [E|e|D|d [sign]
// digits]. Reading stops at the first character that does not fit it.
class DecimalScanner {
  public:
    explicit DecimalScanner(std::string_view text) : text_(text) {
        if (pos_ < text_.size() && isSign(text_[pos_])) {
            negative_ = text_[pos_] == '-';
            ++pos_;
        }
        whole_ = digits();
        if (next() == '.') {
            ++pos_;
            fraction_ = digits();
        }
        const char letter = next();
        if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
            ++pos_;
            if (isSign(next())) {
                exponentNegative_ = next() == '-';
                ++pos_;
            }
            exponent_ = digits();
        }
    }

    [[nodiscard]] double value() const {
        const std::string mantissa = std::string(whole_) + std::string(fraction_);
        const std::size_t firstSignificant = mantissa.find_first_not_of('0');
        if (firstSignificant == std::string::npos) {
            return 0;
        }
        std::string form = std::string(whole_.empty() ? "0" : whole_);
        if (!fraction_.empty()) {
            form += '.';
            form += fraction_;
        }
        if (!exponent_.empty()) {
            form += exponentNegative_ ? "e-" : "e+";
            form += exponent_;
        }
        double magnitude = 0;
        const auto parsed = std::from_chars(form.data(), form.data() + form.size(), magnitude,
                                            std::chars_format::general);
        if (parsed.ec == std::errc::result_out_of_range) {
            // Digits before the point, counted from the first significant one, plus the
            // exponent: positive for a number too large for a double, else too small.
            const std::int64_t order = static_cast<std::int64_t>(whole_.size()) -
                                       static_cast<std::int64_t>(firstSignificant) +
                                       exponentValue();
            magnitude = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
        return negative_ ? -magnitude : magnitude;
    }

  private:
    [[nodiscard]] char next() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    std::string_view digits() {
        const std::size_t start = pos_;
        while (isDigit(next())) {
            ++pos_;
        }
        return text_.substr(start, pos_ - start);
    }

    [[nodiscard]] std::int64_t exponentValue() const {
        // Far beyond any exponent a double can reach; saturating here keeps the sum exact.
        constexpr std::int64_t kLimit = std::int64_t{1} << 40;
        std::int64_t value = 0;
        for (const char c : exponent_) {
            value = std::min(kLimit, value * 10 + (c - '0'));
        }
        return exponentNegative_ ? -value : value;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    bool negative_ = false;
    std::string_view whole_;
    std::string_view fraction_;
    bool exponentNegative_ = false;
    std::string_view exponent_;
};

}  // namespace

Cp932 numberText(double wholeNumber) {
    if (wholeNumber == 0) {
        return Cp932("0");  // also for -0
    }
    // Room for every digit of the largest double.
    std::array<char, std::numeric_limits<double>::max_exponent10 + 3> buffer;
    char* end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), wholeNumber,
                              std::chars_format::fixed, 0)
                    .ptr;
    return Cp932(std::string(buffer.data(), end));
}

namespace {

bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

// The full-width form of one character of a run, or the character itself where it has none.
Cp932 widenedAlone(char c) {
    return fullWidthForm(Cp932(std::string(1, c))).value_or(Cp932(std::string(1, c)));
}

// An ASCII character's full-width form depends on no neighbour: each is folded once. The
// read-outs ask for the same digits second after second, and the folding costs far more
// than the look-up.
const Cp932& widenedAscii(char c) {
    thread_local std::array<std::optional<Cp932>, 0x80> folded;
    std::optional<Cp932>& form = folded[static_cast<unsigned char>(c)];
    if (!form) {
        form = widenedAlone(c);
    }
    return *form;
}

}  // namespace

Cp932 fullWidth(const Cp932& text) {
    const std::string_view bytes = text.bytes();
    std::string result;
    // Runs of single-byte characters are folded together, so that a half-width kana keeps
    // its voiced sound mark; a character with no full-width form is kept as it is.
    const auto widenRun = [&](std::string_view run) {
        if (std::all_of(run.begin(), run.end(), isAscii)) {
            for (const char c : run) {
                result += widenedAscii(c).bytes();
            }
            return;
        }
        if (const auto wide = fullWidthForm(Cp932(std::string(run)))) {
            result += wide->bytes();
            return;
        }
        for (const char c : run) {
            result += widenedAlone(c).bytes();
        }
    };
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = characterLength(bytes, i);
        if (length == 2) {
            widenRun(bytes.substr(runStart, i - runStart));
            result += bytes.substr(i, length);
            runStart = i + length;
        }
        i += length;
    }
    widenRun(bytes.substr(runStart));
    return Cp932(std::move(result));
}

Cp932 trimBlanks(const Cp932& text) {
    const std::string_view bytes = text.bytes();
    std::size_t begin = std::string_view::npos;
    std::size_t end = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = characterLength(bytes, i);
        if (!isBlank(bytes.substr(i, length))) {
            if (begin == std::string_view::npos) {
                begin = i;
            }
            end = i + length;
        }
        i += length;
    }
    if (begin == std::string_view::npos) {
        return Cp932();
    }
    return Cp932(std::string(bytes.substr(begin, end - begin)));
}

double textToNumber(const Cp932& text) {
    std::string_view rest = text.bytes();
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    const char first = rest.empty() ? '\0' : rest[0];
    const char second = rest.size() > 1 ? rest[1] : '\0';
    if (first == '&') {
        if (second == 'H' || second == 'h') {
            return unsignedValue(rest.substr(2), 16);
        }
        if (second == 'O' || second == 'o') {
            return unsignedValue(rest.substr(2), 8);
        }
        return 0;
    }
    const bool decimal = isDigit(first) || (isSign(first) && (isDigit(second) || second == '.')) ||
                         (first == '.' && isDigit(second));
    return decimal ? DecimalScanner(rest).value() : 0;
}

Cp932 twoDigitField(double value) {
    if (value >= 10) {
        return numberText(value);
    }
    if (value >= 1) {
        return Cp932("0") + numberText(value);
    }
    return Cp932("00");
}

double clockMinutes(const Cp932& hhmm) {
    return textToNumber(hhmm.left(2)) * 60 + textToNumber(Cp932(hhmm.bytes().substr(3, 2)));
}

}  // namespace zorabo
