#include "text/unicode.h"

#include <iconv.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <array>
#include <cerrno>
#include <memory>
#include <stdexcept>

namespace zorabo {
namespace {

constexpr const char* kCodePage = "CP932";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One conversion descriptor of the system's converter, closed when it goes out of scope.
class Converter {
  public:
    Converter(const char* to, const char* from) : descriptor_(iconv_open(to, from)) {
        if (descriptor_ == kNoDescriptor) {
            throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(descriptor_); }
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
    static inline const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
    iconv_t descriptor_;
};

// ICU's half-width to full-width folding. It gives the voiced sound marks as combining
// characters, which code page 932 has only in their spacing forms.
icu::Transliterator& widthFolding() {
    thread_local const std::unique_ptr<icu::Transliterator> folding = [] {
        UParseError where{};
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> created(icu::Transliterator::createFromRules(
            "zorabo-full-width",
            icu::UnicodeString::fromUTF8(
                ":: Halfwidth-Fullwidth; \\u3099 > \\u309B; \\u309A > \\u309C;"),
            UTRANS_FORWARD, where, status));
        if (U_FAILURE(status) || !created) {
            throw std::runtime_error(std::string("no width folding: ") + u_errorName(status));
        }
        return created;
    }();
    return *folding;
}

}  // namespace

std::optional<Cp932> fullWidthForm(const Cp932& singleByteText) {
    Converter decoder("UTF-8", kCodePage);
    std::string_view rest = singleByteText.bytes();
    std::string utf8;
    if (!decoder.convert(rest, utf8)) {
        return std::nullopt;
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    widthFolding().transliterate(text);
    std::string folded;
    text.toUTF8String(folded);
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
