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

// The half-width katakana, their punctuation and their sound marks.
constexpr char16_t kHalfWidthKanaFirst = u'\uFF61';
constexpr char16_t kHalfWidthKanaLast = u'\uFF9F';

bool isHalfWidthKana(char16_t c) {
    return c >= kHalfWidthKanaFirst && c <= kHalfWidthKanaLast;
}

char16_t widenAscii(char16_t c) {
    if (c == u' ') {
        return kIdeographicSpace;
    }
    return c >= kAsciiFirst && c <= kAsciiLast ? static_cast<char16_t>(c + kFullWidthOffset) : c;
}

// Unicode's compatibility composition gives a run of half-width kana its ordinary forms,
// a kana and its voiced sound mark the voiced kana. A mark it cannot join to its kana is
// left as a combining character, which code page 932 has only in its spacing form.
void widenKana(const icu::UnicodeString& run, icu::UnicodeString& output) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* compatibility = icu::Normalizer2::getNFKCInstance(status);
    icu::UnicodeString composed;
    if (U_SUCCESS(status)) {
        compatibility->normalize(run, composed, status);
    }
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string("no compatibility composition: ") +
                                 u_errorName(status));
    }
    composed.findAndReplace(icu::UnicodeString(u'\u3099'), icu::UnicodeString(u'\u309B'));
    composed.findAndReplace(icu::UnicodeString(u'\u309A'), icu::UnicodeString(u'\u309C'));
    output += composed;
}

}  // namespace

std::optional<Cp932> fullWidthForm(const Cp932& singleByteText) {
    Converter decoder("UTF-8", kCodePage);
    std::string_view rest = singleByteText.bytes();
    std::string utf8;
    if (!decoder.convert(rest, utf8)) {
        return std::nullopt;
    }
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    icu::UnicodeString wide;
    for (int32_t i = 0; i < text.length();) {
        int32_t kanaEnd = i;
        while (kanaEnd < text.length() && isHalfWidthKana(text[kanaEnd])) {
            ++kanaEnd;
        }
        if (kanaEnd > i) {
            widenKana(text.tempSubStringBetween(i, kanaEnd), wide);
            i = kanaEnd;
        } else {
            wide += widenAscii(text[i++]);
        }
    }
    std::string folded;
    wide.toUTF8String(folded);
    return toCp932(folded);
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
