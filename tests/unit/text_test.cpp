// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "errors/runtime_error.h"
#include "text/cp932.h"
#include "text/integer.h"
#include "text/text_rules.h"
#include "text/unicode.h"

namespace zorabo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Code page 932 bytes of a UTF-8 source text; the fixtures are written as readable text.
Cp932 sjis(std::string_view utf8) {
    return toCp932(utf8).value();
}

// --- Integer -----------------------------------------------------------------------------

TEST(RoundHalfEven, HalfwayGoesToTheEvenNeighbourOtherwiseToTheNearest) {
    const struct {
        double value;
        double rounded;
    } cases[] = {
        {1.5, 2},
        {2.5, 2},
        {12.5, 12},
        {13.5, 14},
        {-2.5, -2},
        {-1.5, -2},
        {0.5, 0},
        {-0.5, 0},
        {12.4, 12},
        {12.6, 13},
        {-12.6, -13},
        {-12.4, -12},
        {7, 7},
        {32767.4, 32767},
        {4503599627370497.0, 4503599627370497.0},  // beyond 2^52 every double is whole
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
    }
}

TEST(ToInteger, StoresTheRoundedValueWithinSixteenBits) {
    EXPECT_EQ(toInteger(32767.4), 32767);
    EXPECT_EQ(toInteger(-32768.5), -32768);  // halfway, -32768 is the even neighbour
    EXPECT_EQ(toInteger(12.5), 12);
    EXPECT_EQ(toInteger(-0.4), 0);
}

TEST(ToInteger, OutsideTheRangeIsTheOverflowError) {
    for (const double value : {32768.0, 32767.5, -32769.0, -32768.6, kInfinity, -kInfinity,
                               std::numeric_limits<double>::quiet_NaN()}) {
        try {
            (void)toInteger(value);
            ADD_FAILURE() << "no overflow for " << value;
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), error_number::kOverflow) << value;
        }
    }
}

// --- Number text and full-width conversion -----------------------------------------------

TEST(NumberText, ShortestDecimalOfAWholeNumber) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},         {-0.0, "0"},        {12, "12"},   {-3, "-3"},
        {32767, "32767"}, {-32768, "-32768"}, {100, "100"}, {1e15, "1000000000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), Cp932(c.text)) << c.value;
    }
}

TEST(FullWidth, NamedCharactersBecomeTheirCodePageBytes) {
    EXPECT_EQ(fullWidth(Cp932("0123456789")).bytes(),
              "\x82\x4F\x82\x50\x82\x51\x82\x52\x82\x53\x82\x54\x82\x55\x82\x56\x82\x57\x82\x58");
    EXPECT_EQ(fullWidth(Cp932(":")).bytes(), "\x81\x46");
    EXPECT_EQ(fullWidth(Cp932("-")).bytes(), "\x81\x7C");
    EXPECT_EQ(fullWidth(Cp932(" ")).bytes(), "\x81\x40");
    EXPECT_EQ(fullWidth(Cp932("Az")).bytes(), "\x82\x60\x82\x9A");
    EXPECT_EQ(fullWidth(Cp932("-1")).bytes(), "\x81\x7C\x82\x50");
    EXPECT_EQ(fullWidth(Cp932()).bytes(), "");
}

TEST(FullWidth, EveryPrintableAsciiCharacterDecodesAsItsFullWidthForm) {
    for (char c = 0x20; c <= 0x7E; ++c) {
        const std::string converted = fullWidth(Cp932(std::string(1, c))).bytes();
        ASSERT_EQ(converted.size(), 2u) << "for '" << c << "'";
        const char32_t expected = c == ' ' ? U'\u3000' : U'\uFF01' + (c - '!');
        const std::string utf8 = toUtf8(Cp932(converted));
        ASSERT_EQ(utf8.size(), 3u) << "for '" << c << "'";
        const char32_t decoded = (char32_t(utf8[0] & 0x0F) << 12) |
                                 (char32_t(utf8[1] & 0x3F) << 6) | char32_t(utf8[2] & 0x3F);
        EXPECT_EQ(decoded, expected) << "for '" << c << "'";
    }
}

TEST(FullWidth, HalfWidthKatakanaBecomeTheirOrdinaryForms) {
    const struct {
        const char* halfWidth;
        const char* expected;
    } cases[] = {
        {"\xB1\xB2\xB3\xDD", "アイウン"},
        {"\xA1\xA2\xA3\xA4\xA5\xB0", "。「」、・ー"},
        {"\xA6\xA7\xAF", "ヲァッ"},
        // A kana and its voiced sound mark are one voiced kana.
        {"\xB6\xDE\xCA\xDF", "ガパ"},
        {"\xB3\xDE", "ヴ"},
        // A mark with no kana before it, or after a kana that has no voiced form in the
        // code page, is the spacing mark.
        {"1\xDE\xDF", "１゛゜"},
        {"\xB1\xDE\xDC\xDE", "ア゛ワ゛"},
        {"12:\xBC\xDE", "１２：ジ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUtf8(fullWidth(Cp932(c.halfWidth))), c.expected) << c.expected;
    }
    for (int b = 0xA1; b <= 0xDF; ++b) {
        const std::string converted =
            fullWidth(Cp932(std::string(1, static_cast<char>(b)))).bytes();
        ASSERT_EQ(converted.size(), 2u) << std::hex << b;
        EXPECT_TRUE(isLeadByte(static_cast<unsigned char>(converted[0]))) << std::hex << b;
    }
}

TEST(FullWidth, BytesThatAreNoCharacterOfTheCodePageStayAsTheyAre) {
    EXPECT_EQ(fullWidth(Cp932("\x80"
                              "1\xA0\xFD\xFE\xFF"))
                  .bytes(),
              "\x80\x82\x50\xA0\xFD\xFE\xFF");
}

TEST(FullWidth, DoubleByteCharactersPassUnchangedWithTheirTrailBytes) {
    // The trail bytes of "ソ" (0x83 0x5C) and "ー" (0x81 0x5B) are ASCII "\" and "[".
    EXPECT_EQ(fullWidth(sjis("ソー")), sjis("ソー"));
    EXPECT_EQ(fullWidth(sjis("12ページ")), sjis("１２ページ"));
    EXPECT_EQ(fullWidth(sjis("０9")), sjis("０９"));
    // Both bytes of a character that the code page has twice stay as they are.
    EXPECT_EQ(fullWidth(Cp932("\x87\x90"
                              "1"))
                  .bytes(),
              "\x87\x90\x82\x50");
    // A tab has no full-width form; a lead byte cut off at the end is kept as it is.
    EXPECT_EQ(fullWidth(Cp932("\t1\x82")).bytes(), "\t\x82\x50\x82");
}

// --- Trimming ----------------------------------------------------------------------------

TEST(TrimBlanks, RemovesLeadingAndTrailingAsciiAndFullWidthBlanksOnly) {
    const struct {
        std::string_view text;
        std::string_view trimmed;
    } cases[] = {
        {"15", "15"},
        {"  15   ", "15"},
        {"　15　　", "15"},
        {" 　 15　 ", "15"},
        {"1 5　0", "1 5　0"},  // blanks inside stay
        {"\t15\t", "\t15\t"},  // so do tabs
        {"", ""},
        {"   ", ""},
        {"　 　", ""},
        {" ページ ", "ページ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimBlanks(sjis(c.text)), sjis(c.trimmed)) << c.text;
    }
}

TEST(TrimBlanks, ATrailByteFollowedByAnAtSignIsNoFullWidthBlank) {
    // "メ" is 0x83 0x81 and "＝" is 0x81 0x81: followed by "@" (0x40) each text ends in the
    // bytes 0x81 0x40 of a full-width blank, though no blank character is there.
    const Cp932 me("\x83\x81@");
    const Cp932 equals("\x81\x81@");
    ASSERT_EQ(toUtf8(me), "メ@");
    ASSERT_EQ(toUtf8(equals), "＝@");

    EXPECT_EQ(trimBlanks(me), me);
    EXPECT_EQ(trimBlanks(equals), equals);
    EXPECT_EQ(trimBlanks(Cp932("\x81\x40\x83\x81@ ")), me);
    EXPECT_EQ(trimBlanks(Cp932("\x81\x40\x81\x81@\x81\x40")), equals);
}

// --- Text to number ----------------------------------------------------------------------

// An entry as its field handler takes it: trimmed, converted, and accepted only within
// 1..32767, where it is stored rounded.
struct Entry {
    double number;
    std::optional<Integer> stored;  // nullopt: refused
};

Entry takeEntry(std::string_view utf8) {
    const double number = textToNumber(trimBlanks(sjis(utf8)));
    if (number < 1 || number > 32767) {
        return {number, std::nullopt};
    }
    return {number, toInteger(number)};
}

TEST(TextToNumber, TypedEntriesOfTheStartPageField) {
    constexpr std::nullopt_t kRefused = std::nullopt;
    const struct {
        std::string_view text;
        double number;
        std::optional<Integer> stored;
    } cases[] = {
        {"15", 15, 15},
        {"  15  ", 15, 15},
        {"　15　", 15, 15},
        {" 　15 　", 15, 15},
        {"１５", 0, kRefused},
        {"", 0, kRefused},
        {"0", 0, kRefused},
        {"-3", -3, kRefused},
        {"12", 12, 12},
        {"12.0", 12, 12},
        {"+12", 12, 12},
        {"12.4", 12.4, 12},
        {"12.5", 12.5, 12},
        {"13.5", 13.5, 14},
        {"0.5", 0.5, kRefused},
        {".9", 0.9, kRefused},
        {"1.5", 1.5, 2},
        {"32767", 32767, 32767},
        {"32767.4", 32767.4, kRefused},
        {"32768", 32768, kRefused},
        {"1e3", 1000, 1000},
        {"1E3", 1000, 1000},
        {"2D2", 200, 200},
        {"&H20", 32, 32},
        {"&h7fff", 32767, 32767},
        {"&H8000", 32768, kRefused},
        {"&O17", 15, 15},
        {"0x20", 0, kRefused},
        {"20abc", 20, 20},
        {"20ページ", 20, 20},
        {"1,500", 1, 1},
        {"15 20", 15, 15},
        {"abc", 0, kRefused},
        {"1E39", 1e39, kRefused},
    };
    for (const auto& c : cases) {
        const Entry entry = takeEntry(c.text);
        EXPECT_DOUBLE_EQ(entry.number, c.number) << "\"" << c.text << "\"";
        EXPECT_EQ(entry.stored, c.stored) << "\"" << c.text << "\"";
    }
}

TEST(TextToNumber, FormsOfTheNumber) {
    const struct {
        std::string_view text;
        double number;
    } cases[] = {
        // hexadecimal and octal: unsigned, digits read while they fit
        {"&hff", 255},
        {"&HfFz", 255},
        {"&HFFFF", 65535},
        {"&H", 0},
        {"&H 20", 0},
        {"&o777", 511},
        {"&O78", 7},
        {"&O8", 0},
        {"&X1", 0},
        {"&", 0},
        // sign and point
        {"-.5", -0.5},
        {"+.5", 0.5},
        {"-.", 0},
        {"+x", 0},
        {"- 3", 0},
        {"-", 0},
        {".", 0},
        {".x", 0},
        {"5.", 5},
        {"5.x", 5},
        {"1.2.3", 1.2},
        {"--3", 0},
        // exponent: E, e, D or d with an optional sign; a letter without digits is 0
        {"1e", 1},
        {"1E+", 1},
        {"1d-x", 1},
        {"1e-2", 0.01},
        {"1D+2", 100},
        {"2d-1", 0.2},
        {"1.5E1", 15},
        {"1e2e3", 100},
        {"1 e3", 1},
        // only ASCII spaces are skipped before the number
        {"   7", 7},
        {"   ", 0},
        {"\t7", 0},
        {"　7", 0},
        // no forms beyond these
        {"0x1p3", 0},
        {"inf", 0},
        {"nan", 0},
        {"1e1000", kInfinity},
        {"-1e1000", -kInfinity},
        {"1e99999999999999999999", kInfinity},
        {"1e-1000", 0},
        {"0.0e99999", 0},
        {"0.00000000000000000000000000000000000000001e330", 1e289},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(textToNumber(Cp932(std::string(c.text))), c.number)
            << "\"" << c.text << "\"";
    }
}

TEST(TextToNumber, MagnitudeBeyondADoubleIsInfinityOrZero) {
    EXPECT_EQ(textToNumber(Cp932("1" + std::string(400, '0'))), kInfinity);
    EXPECT_EQ(textToNumber(Cp932("0." + std::string(400, '0') + "1")), 0);
    EXPECT_DOUBLE_EQ(textToNumber(Cp932("0." + std::string(400, '0') + "1e405")), 1e4);
}

// --- Unicode -----------------------------------------------------------------------------

TEST(Unicode, JapaneseLabelsRoundTrip) {
    for (const std::string_view label :
         {"開始ページ", "終了ページ", "経過時間", "読了ページ", "所要時間", "interval [sec]",
          "００:０１:０１", "－１２", "ソ\\~"}) {
        const std::optional<Cp932> bytes = toCp932(label);
        ASSERT_TRUE(bytes.has_value()) << label;
        EXPECT_EQ(toUtf8(*bytes), label);
    }
    EXPECT_EQ(sjis("開始ページ").bytes(), "\x8A\x4A\x8E\x6E\x83\x79\x81\x5B\x83\x57");
    EXPECT_EQ(toUtf8(Cp932()), "");
}

TEST(Unicode, TextWithoutACodePageCounterpartIsRefused) {
    EXPECT_EQ(toCp932("page \xF0\x9F\x98\x80"), std::nullopt);  // an emoji
    EXPECT_EQ(toCp932("\xE9"), std::nullopt);                   // invalid UTF-8
}

TEST(Unicode, EachInvalidByteDecodesAsAReplacementCharacter) {
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(toUtf8(Cp932("A\x80"
                           "B")),
              "A" + replacement + "B");
    EXPECT_EQ(toUtf8(Cp932("\xFF\xFF")), replacement + replacement);
    // A lead byte without a valid trail byte: the lead is replaced, the next byte read anew.
    EXPECT_EQ(toUtf8(Cp932("\x81 1")), replacement + " 1");
    EXPECT_EQ(toUtf8(Cp932("\x8A\x4A\x82")), "開" + replacement);
}

}  // namespace
}  // namespace zorabo
