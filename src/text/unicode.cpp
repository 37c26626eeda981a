// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/unicode.h"

#include <iconv.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <array>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorabo {
namespace {

constexpr const char* kCodePage = "CP932";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// A conversion by the system's converter. Opening a descriptor looks the conversion up
// anew each time, so each thread keeps one per direction open for the program's life.
class Converter {
  public:
    Converter(const char* to, const char* from) : descriptor_(opened(to, from)) {
        // Back to the initial state, whatever the last conversion left.
        iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Appends the conversion of `input` to `output` up to the first byte sequence that has no
    // conversion (or is cut off at the end); `input` is left at that sequence. False when
    // such a sequence stopped it.
    [[nodiscard]] bool convert(std::string_view& input, std::string& output) {
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        bool complete = true;
        while (inLeft > 0) {
            std::array<char, 256> buffer;
            char* out = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t result = iconv(descriptor_, &in, &inLeft, &out, &outLeft);
            output.append(buffer.data(), out);
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
                complete = false;
                break;
            }
        }
        input = std::string_view(in, inLeft);
        return complete;
    }

  private:
    // A descriptor closed when its thread ends.
    class Descriptor {
      public:
        Descriptor(const char* to, const char* from)
            : to_(to), from_(from), descriptor_(iconv_open(to, from)) {
            if (descriptor_ == kNoDescriptor) {
                throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
            }
        }
        ~Descriptor() { iconv_close(descriptor_); }
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;

        [[nodiscard]] bool converts(std::string_view to, std::string_view from) const {
            return to == to_ && from == from_;
        }
        [[nodiscard]] iconv_t get() const { return descriptor_; }

      private:
        static inline const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
        std::string to_;
        std::string from_;
        iconv_t descriptor_;
    };

    static iconv_t opened(const char* to, const char* from) {
        thread_local std::vector<std::unique_ptr<Descriptor>> open;
        for (const auto& descriptor : open) {
            if (descriptor->converts(to, from)) {
                return descriptor->get();
            }
        }
        return open.emplace_back(std::make_unique<Descriptor>(to, from))->get();
    }

    iconv_t descriptor_;
};

// The forms of the Halfwidth and Fullwidth Forms block: the printable ASCII characters
// have theirs at a fixed distance, the space has the ideographic space.
constexpr char16_t kAsciiFirst = u'!';
constexpr char16_t kAsciiLast = u'~';
constexpr char16_t kFullWidthOffset = u'\uFF01' - kAsciiFirst;
constexpr char16_t kIdeographicSpace = u'\u3000';

// The half-width katakana, their punctuation and their sound marks, U+FF61 to U+FF9F: in
// UTF-8, EF BD A1 to EF BD BF and EF BE 80 to EF BE 9F.
bool isHalfWidthKanaAt(std::string_view utf8, std::size_t i) {
    if (utf8.size() - i < 3 || utf8.compare(i, 1, "\xEF") != 0) {
        return false;
    }
    const auto second = static_cast<unsigned char>(utf8[i + 1]);
    const auto third = static_cast<unsigned char>(utf8[i + 2]);
    return (second == 0xBD && third >= 0xA1) || (second == 0xBE && third <= 0x9F);
}

// Appends the full-width form of an ASCII character: a space is the ideographic space, a
// printable character its form in the Halfwidth and Fullwidth Forms block, U+FF01 on (three
// bytes of UTF-8 each); a control character stays as it is.
void appendWideAscii(char c, std::string& output) {
    char16_t wide = 0;
    if (c == ' ') {
        wide = kIdeographicSpace;
    } else if (c >= kAsciiFirst && c <= kAsciiLast) {
        wide = static_cast<char16_t>(c + kFullWidthOffset);
    } else {
        output += c;
        return;
    }
    output += static_cast<char>(0xE0 | wide >> 12);
    output += static_cast<char>(0x80 | (wide >> 6 & 0x3F));
    output += static_cast<char>(0x80 | (wide & 0x3F));
}

// Unicode's compatibility composition gives a run of half-width kana its ordinary forms,
// a kana and its voiced sound mark the voiced kana. A mark it cannot join to its kana is
// left as a combining character, which code page 932 has only in its spacing form.
void appendWideKana(std::string_view run, std::string& output) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKCInstance(status);
    icu::UnicodeString composed;
    if (U_SUCCESS(status)) {
        compatibility->normalize(icu::UnicodeString::fromUTF8(run), composed, status);
    }
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("no compatibility composition: ") +
                                 u_errorName(status));
    }
    composed.findAndReplace(icu::UnicodeString(u'\u3099'), icu::UnicodeString(u'\u309B'));
    composed.findAndReplace(icu::UnicodeString(u'\u309A'), icu::UnicodeString(u'\u309C'));
    composed.toUTF8String(output);
}

}  // namespace

// Works on UTF-8 and leaves the kana, which are rare, to ICU: the clock's texts, folded
// every minute, touch nothing of it.
std::optional<Cp932> fullWidthForm(const Cp932& singleByteText) {
    Converter decoder("UTF-8", kCodePage);
    std::string_view rest = singleByteText.bytes();
    std::string utf8;
    if (!decoder.convert(rest, utf8)) {
        return std::nullopt;
    }
    std::string wide;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t kanaEnd = i;
        while (isHalfWidthKanaAt(utf8, kanaEnd)) {
            kanaEnd += 3;
        }
        if (kanaEnd > i) {
            appendWideKana(std::string_view(utf8).substr(i, kanaEnd - i), wide);
            i = kanaEnd;
        } else if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            appendWideAscii(utf8[i++], wide);
        } else {
            wide += utf8[i++];
        }
    }
    return toCp932(wide);
}

std::optional<Cp932> toCp932(std::string_view utf8) {
    Converter converter(kCodePage, "UTF-8");
    std::string bytes;
    if (!converter.convert(utf8, bytes)) {
        return std::nullopt;
    }
    return Cp932(std::move(bytes));
}

std::string toUtf8(const Cp932& text) {
    Converter converter("UTF-8", kCodePage);
    std::string utf8;
    std::string_view rest = text.bytes();
    while (!converter.convert(rest, utf8)) {
        utf8 += kReplacementCharacter;
        rest.remove_prefix(1);
    }
    return utf8;
}

}  // namespace zorabo
