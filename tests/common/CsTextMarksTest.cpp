// SPDX-License-Identifier: MIT
#include "common/CsTextMarks.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <string>

namespace
{
// Checks CsTextMarks against ICU's character data and against hand-written texts. A small encoder
// turns each code point into UTF-8, so the query for a single code point and the functions that
// read whole texts can be compared on the same character. The second test covers what single
// characters cannot: positions inside long runs, malformed bytes, and the agreement between the
// clean length and the shown text. The encoder does not validate its input, so its caller has to
// leave out surrogates and values above 0x10FFFF.
std::string Utf8(char32_t c)
{
    std::string out;
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        // Two bytes carry 5 + 6 bits: U+061C gives 0xC0 | 0x18 = 0xD8 and 0x80 | 0x1C = 0x9C, the
        // pair written out in a case further down.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        // Three bytes carry 4 + 6 + 6 bits: U+200B gives E2 80 8B.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        // Four bytes carry 3 + 6 + 6 + 6 bits: U+E0021 gives F3 A0 80 A1.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}
} // namespace

// The rule against Unicode's own data for every code point: an identifier marks the controls, format characters,
// line and paragraph separators and default-ignorable code points but TAB, LF and CR; a text marks the bidirectional
// formatting characters (Bidi_Control); and a text of a right-to-left script is found wherever one of its letters or
// digits stands. The program's tables are of Unicode 15.0, as Debian's ICU.
TEST(CsTextMarksTest, EveryCodePointIsMarkedAsUnicodeSaysItDrawsNothingOrReorders)
{
    UVersionInfo unicode;
    u_getUnicodeVersion(unicode);
    // Properties change between Unicode versions, so with other data the loop would report
    // differences that are no error in the tables.
    ASSERT_EQ(15, unicode[0]) << "the tables are of Unicode 15";
    int identifierMarks = 0;
    int textMarks = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
    {
        // Surrogates have no well-formed UTF-8; the text functions would treat their encoded form
        // as malformed bytes, one mark each.
        if (c >= 0xD800 && c <= 0xDFFF)
        {
            continue;
        }
        const UChar32 u = static_cast<UChar32>(c);
        const int8_t type = u_charType(u);
        // The general category alone is not enough: variation selectors, for example, are
        // nonspacing marks by category and yet default-ignorable.
        const bool drawsNothing = type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR ||
                                  type == U_PARAGRAPH_SEPARATOR ||
                                  u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
        const bool whitespace = c == '\t' || c == '\n' || c == '\r';
        const bool identifier = CsTextMarks::IsMarked(c, CsTextMarks::kIdentifier);
        const bool text = CsTextMarks::IsMarked(c, CsTextMarks::kText);
        ASSERT_EQ(drawsNothing && !whitespace, identifier) << std::hex << "U+" << static_cast<unsigned>(c);
        ASSERT_EQ(static_cast<bool>(u_hasBinaryProperty(u, UCHAR_BIDI_CONTROL)), text)
            << std::hex << "U+" << static_cast<unsigned>(c);
        const std::string one = Utf8(c);
        // Ties the text path to the code point query: a marked character of one to four bytes
        // becomes a single mark, and an unmarked one comes back byte for byte. The loop starts at
        // U+0000, so the text has to be read by its length and not up to a terminator.
        ASSERT_EQ(identifier ? CsTextMarks::Mark : one, CsTextMarks::Shown(one, CsTextMarks::kIdentifier))
            << std::hex << "U+" << static_cast<unsigned>(c);
        ASSERT_EQ(text ? CsTextMarks::Mark : one, CsTextMarks::Shown(one, CsTextMarks::kText))
            << std::hex << "U+" << static_cast<unsigned>(c);
        const UCharDirection direction = u_charDirection(u);
        // Characters marked in a text are left out because some of them, such as U+200F, have a
        // right-to-left direction without being a letter or digit.
        if (!text &&
            (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC || direction == U_ARABIC_NUMBER))
        {
            ASSERT_TRUE(CsTextMarks::HasRightToLeft("a " + one + " b")) << std::hex << "U+" << static_cast<unsigned>(c);
        }
        identifierMarks += identifier ? 1 : 0;
        textMarks += text ? 1 : 0;
    }
    // Bidi_Control consists of U+061C, U+200E to U+200F, U+202A to U+202E and U+2066 to U+2069: 1
    // + 2 + 5 + 4 = 12.
    EXPECT_EQ(12, textMarks);
    // The bulk comes from U+E0000 to U+E0FFF, 4096 code points that are all default-ignorable.
    EXPECT_GT(identifierMarks, 4000);
    // Every text mark is an identifier's too: an identifier shows at least what a text shows.
    for (char32_t c : {0x061C, 0x200E, 0x200F, 0x202A, 0x202E, 0x2066, 0x2069})
    {
        EXPECT_TRUE(CsTextMarks::IsMarked(c, CsTextMarks::kIdentifier));
    }
}

TEST(CsTextMarksTest, TextsAreShownWithAMarkForEachCharacterOrMalformedByte)
{
    const std::string mark = CsTextMarks::Mark;
    const struct
    {
        const char* name;
        // Literals are split where a hex digit follows a byte escape, because the escape would
        // otherwise swallow it, as with the letter b after 0x9C.
        std::string text;
        CsTextMarks::Kind kind;
        // Malformed input is marked byte by byte: 0xC3 before a bracket gives one mark and the
        // bracket stays, while the cut-off pair E2 80 at the end gives two.
        std::string shown;
    } cases[] = {
        {"empty", "", CsTextMarks::kIdentifier, ""},
        {"nothing to mark", "Káva zrnková 1 000,00", CsTextMarks::kIdentifier, "Káva zrnková 1 000,00"},
        {"a number with a zero-width space", "FV-2026\xE2\x80\x8B-000001", CsTextMarks::kIdentifier,
         "FV-2026" + mark + "-000001"},
        {"the same in a text", "FV-2026\xE2\x80\x8B-000001", CsTextMarks::kText, "FV-2026\xE2\x80\x8B-000001"},
        {"an override, first and last",
         "\xE2\x80\xAE"
         "fdp.exe\xE2\x81\xA9",
         CsTextMarks::kText, mark + "fdp.exe" + mark},
        {"a right-to-left mark before digits",
         "\xE2\x80\x8F"
         "1-2",
         CsTextMarks::kText, mark + "1-2"},
        {"the Arabic letter mark, two bytes",
         "a\xD8\x9C"
         "b",
         CsTextMarks::kText, "a" + mark + "b"},
        {"whitespace is no mark", "a\tb\r\nc", CsTextMarks::kIdentifier, "a\tb\r\nc"},
        {"other controls are",
         std::string("a\x01"
                     "b\x7F",
                     4),
         CsTextMarks::kIdentifier, "a" + mark + "b" + mark},
        {"a tag character, four bytes",
         "1\xF3\xA0\x80\xA1"
         "2",
         CsTextMarks::kIdentifier, "1" + mark + "2"},
        {"malformed bytes, one mark each", "a\xC3(\xE2\x80", CsTextMarks::kText, "a" + mark + "(" + mark + mark},
        {"an overlong form", "\xC0\xAF", CsTextMarks::kText, mark + mark},
        {"a surrogate", "\xED\xA0\x80", CsTextMarks::kText, mark + mark + mark},
    };
    // Long runs are read a word at a time: a character to mark is found at every place in one.
    for (std::size_t at = 0; at < 20; ++at)
    {
        // Covers controls, DEL, the two-byte soft hyphen and a three-byte mark. The clean length
        // has to stop at the first byte of the character, and the sixteen letters behind it keep
        // the run going well past that place.
        for (const char* inside : {"\x01", "\x1F", "\x7F", "\xC2\xAD", "\xE2\x80\x8F"})
        {
            const std::string text = std::string(at, 'x') + inside + "yyyyyyyyyyyyyyyy";
            EXPECT_EQ(at, CsTextMarks::CleanLength(text, CsTextMarks::kIdentifier)) << at << " " << inside;
        }
        // These bytes sit at the edges of what is clean: tab and line feed are controls that pass,
        // space and tilde are the lowest and highest printable ASCII characters.
        const std::string clean = std::string(at, 'x') + "\t \x20~\n" + std::string(at, '~');
        EXPECT_EQ(clean.size(), CsTextMarks::CleanLength(clean, CsTextMarks::kIdentifier)) << at;
        // D7 90 is the Hebrew letter alef and C3 A1 is á. Both take two bytes, so a byte outside
        // ASCII alone must not count as right-to-left.
        EXPECT_TRUE(CsTextMarks::HasRightToLeft(std::string(at, 'x') + "\xD7\x90" + std::string(9, 'y'))) << at;
        EXPECT_FALSE(CsTextMarks::HasRightToLeft(std::string(at, 'x') + "\xC3\xA1" + std::string(9, 'y'))) << at;
    }
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.shown, CsTextMarks::Shown(test.text, test.kind));
        const std::size_t clean = CsTextMarks::CleanLength(test.text, test.kind);
        // The clean length reaches the end of the text exactly when Shown changes nothing.
        EXPECT_EQ(test.shown == test.text, clean == test.text.size());
        // Everything before the first mark is passed through: for the identifier with the
        // zero-width space that is the 7 bytes of FV-2026.
        EXPECT_EQ(test.text.substr(0, clean), test.shown.substr(0, clean));
    }
}
