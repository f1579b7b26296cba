// SPDX-License-Identifier: MIT
#include "common/CsCPConverter.h"

#include "common/CsEncodingDetector.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// "Žluťoučký kůň" (a Czech phrase with accented letters) in UTF-8 and in the single-byte code pages.
const char kUtf8[] = "\xC5\xBD"
                     "lu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88";
// The phrase has 13 characters, so each single-byte form takes 13 bytes, while UTF-8 takes 19
// because its six accented letters need two bytes each.
const char k1250[] = "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2";
// Differs from the 1250 bytes only at Ž (0xAE for 0x8E) and ť (0xBB for 0x9D), so these two
// letters alone show whether the two pages were mixed up.
const char k88592[] = "\xAElu\xBBou\xE8k\xFD k\xF9\xF2";
// Here all six accented letters have other byte values than in the two pages above. A hex escape
// runs on while hex digits follow, so a letter from a to f placed right after one needs a split
// literal.
const char k852[] = "\xA6lu\x9Cou\x9Fk\xEC k\x85\xE5";

// Takes unsigned char so that values such as 0xE8 can stand in the braces without a narrowing
// error. The bytes are gathered in a std::string, which counts its length, so the zero bytes of
// the UTF-16 samples do not end the text.
CString Bytes(std::initializer_list<unsigned char> bytes)
{
    std::string text;
    for (unsigned char b : bytes)
    {
        text += static_cast<char>(b);
    }
    return CString(text);
}
} // namespace

TEST(CsCPConverterTest, ConvertsBetweenRealCodePages)
{
    struct Case
    {
        const char* name;
        int codePage;
        const char* bytes;
    } cases[] = {
        {"windows-1250", 1250, k1250},
        {"iso-8859-2", 28592, k88592},
        {"cp852", 852, k852},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The target page comes first and the source page last: this line decodes to UTF-8, and
        // the next encodes the same phrase back.
        EXPECT_EQ(CsCPConverter::Convert(CsCPConverter::cpUtf8, c.bytes, c.codePage), CString(kUtf8));
        EXPECT_EQ(CsCPConverter::Convert(c.codePage, kUtf8, CsCPConverter::cpUtf8), CString(c.bytes));
        // The ANSI code page is UTF-8 here.
        EXPECT_EQ(CsCPConverter::Convert(CsCPConverter::cpAnsi, c.bytes, c.codePage), CString(kUtf8));
    }
    // Neither side is UTF-8 here: 0xAE has to become 0x8E and 0xBB become 0x9D, while the other
    // bytes stay as they are.
    EXPECT_EQ(CsCPConverter::Convert(1250, k88592, 28592), CString(k1250));
    EXPECT_EQ(CsCPConverter::Convert(65001, "caf\xE9", 28591), CString("café"));
    EXPECT_EQ(CsCPConverter::Convert(65001, "\x82\x94", 437), CString("éö"));
    EXPECT_EQ(CsCPConverter::Convert(65001, "\x82\xE1", 850), CString("éß"));
}

TEST(CsCPConverterTest, AnsiToUtf8AndBackWith1250NamedExplicitly)
{
    // Four Czech letters in code page 1250 become two bytes each in UTF-8, and come back.
    const CString word1250("\xE8\x9A\xF8\x9E");
    const CString utf8 = CsCPConverter::Convert(CsCPConverter::cpUtf8, word1250, CsCPConverter::cpWindows1250);
    EXPECT_EQ(utf8, CString("čšřž"));
    // The length counts bytes, not letters: four letters of two bytes each give 8.
    EXPECT_EQ(utf8.GetLength(), 8);
    EXPECT_EQ(CsCPConverter::Convert(CsCPConverter::cpWindows1250, utf8, CsCPConverter::cpUtf8), word1250);
    // With the ANSI code page being UTF-8 both directions are the identity.
    EXPECT_EQ(CsCPConverter::AnsiToUtf8("čšřž"), CString("čšřž"));
    EXPECT_EQ(CsCPConverter::Utf8ToAnsi("čšřž"), CString("čšřž"));
}

TEST(CsCPConverterTest, UnchangedOrEmptyResults)
{
    EXPECT_EQ(CsCPConverter::Convert(1250, "", 65001), CString(""));
    // With source and target alike, the bytes come back as they were.
    EXPECT_EQ(CsCPConverter::Convert(1250, "\xE8", 1250), CString("\xE8"));
    // 1251 is outside the supported table, and the text then comes back unconverted, whether that
    // page is the target or, as in the next check, the source.
    EXPECT_EQ(CsCPConverter::Convert(1251, "\xE8", 1250), CString("\xE8"));
    EXPECT_EQ(CsCPConverter::Convert(65001, "\xE8", 1251), CString("\xE8"));
    // Western Windows' ANSI code page, beside the Central European one: the same byte, another letter.
    EXPECT_EQ(CsCPConverter::Convert(65001, "\x8A\xE8", 1252), CString("\xC5\xA0\xC3\xA8"));
    // 0x8A is Š in both pages, so 0xE8 is the byte that tells them apart: è (C3 A8) above, č (C4
    // 8D) here.
    EXPECT_EQ(CsCPConverter::Convert(65001, "\x8A\xE8", 1250), CString("\xC5\xA0\xC4\x8D"));
    // A character the target lacks becomes its replacement character rather than failing.
    EXPECT_EQ(CsCPConverter::Convert(28591, "Ž€", 65001).GetLength(), 2);
}

TEST(CsCPConverterTest, SupportedCodePagesAreTheTableOnly)
{
    for (int cp : {0, 437, 850, 852, 1250, 1252, 28591, 28592, 65001})
    {
        SCOPED_TRACE(cp);
        EXPECT_TRUE(CsCPConverter::IsSupportedCodePage(cp));
    }
    // 1251, 65000 and 28593 are real Windows code page numbers, so they are refused for not being
    // in the table, not for being malformed.
    for (int cp : {-1, 1, 1251, 65000, 28593})
    {
        SCOPED_TRACE(cp);
        EXPECT_FALSE(CsCPConverter::IsSupportedCodePage(cp));
    }
}

TEST(CsCPConverterTest, WideLengthAndToWide)
{
    // The count is in UTF-16 units and includes the terminating zero: six letters give 7, "čš"
    // gives 3 although it has four bytes, and an empty text gives 1.
    EXPECT_EQ(CsCPConverter::WideLength("abcdef", 65001), 7);
    EXPECT_EQ(CsCPConverter::WideLength("čš", 65001), 3);
    EXPECT_EQ(CsCPConverter::WideLength("", 65001), 1);

    WCHAR buffer[8];
    // With no zero left in the buffer, the string comparisons below stop in the right place only
    // if ToWide writes its own terminator.
    for (WCHAR& unit : buffer)
    {
        unit = u'#';
    }
    // The capacity includes the terminator, so 4 units hold "abc" and a zero; a longer text is
    // cut, not refused.
    EXPECT_EQ(CsCPConverter::ToWide("abcdef", buffer, 4, 65001), 4);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_EQ(CsCPConverter::ToWide("abcdef", buffer, 0, 65001), 0);
    EXPECT_EQ(CsCPConverter::ToWide("abcdef", nullptr, 4, 65001), 0);
    // One byte becomes one unit, and the terminator makes it 2.
    EXPECT_EQ(CsCPConverter::ToWide("\x8E", buffer, 8, 1250), 2);
    EXPECT_EQ(std::u16string(buffer), u"Ž");
}

TEST(CsCPConverterTest, UnicodeEscapeTakesOneToFourDecimalDigits)
{
    struct Case
    {
        const char* text;
        int codePage;
        // Empty where the text is refused: a hex digit, a fifth digit, no digit at all, or
        // anything before the backslash. Otherwise the number is decimal, so 225 is U+00E1, one
        // byte in 1250 but two in UTF-8.
        CString expected;
    } cases[] = {
        {"\\u225", 1250, CString("\xE1")}, {"\\u225", 65001, CString("á")}, {"\\u65", 0, CString("A")},
        {"\\u00e1", 1250, CString()},      {"\\u12345", 1250, CString()},   {"\\u", 1250, CString()},
        {"x\\u225", 1250, CString()},      {"\\uu", 1250, CString()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsCPConverter::UnicodeEscapeToText(c.text, c.codePage), c.expected);
    }
}

TEST(CsCPConverterTest, DetectEncoding)
{
    struct Case
    {
        const char* name;
        CString bytes;
        // 65001 needs a byte order mark or a valid multi-byte sequence, and the mark wins even
        // over invalid bytes after it. UTF-16 or a zero byte gives -1, and what remains, plain
        // ASCII included, gives 0.
        int expected;
    } cases[] = {
        {"empty", CString(), 0},
        {"ascii", CString("plain letters"), 0},
        {"bom with invalid utf-8", Bytes({0xEF, 0xBB, 0xBF, 0xFF, 0xFE, 0x80}), 65001},
        {"utf-8 with a Czech letter", CString("faktura č. 5"), 65001},
        {"the same in 1250", Bytes({'f', 'a', 'k', 't', 'u', 'r', 'a', ' ', 0xE8, '.', ' ', '5'}), 0},
        {"utf-16le bom", Bytes({0xFF, 0xFE, 'a', 0}), -1},
        {"utf-16be bom", Bytes({0xFE, 0xFF, 0, 'a'}), -1},
        {"utf-16le line breaks", Bytes({'a', 0, 'b', 0, 0x0D, 0, 0x0A, 0}), -1},
        {"zero byte among ascii", Bytes({'a', 'b', 0, 'c', 'd'}), -1},
        {"lone lead byte at the end", Bytes({'a', 'b', 0xC3}), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CsCPConverter::DetectEncoding(c.bytes), c.expected);
    }
}

TEST(CsEncodingDetectorTest, ScansDecideInOrder)
{
    CsEncodingDetector detector;
    // Neither this array nor the next has a byte order mark or a line break, so only the place of
    // the zeros decides: odd offsets for little-endian, even ones for big-endian.
    const BYTE utf16le[] = {'a', 0, 'b', 0, 'c', 0, 'd', 0};
    const BYTE utf16be[] = {0, 'a', 0, 'b', 0, 'c', 0, 'd'};
    // One little-endian break (0A 00) and one big-endian (00 0A) contradict each other, so the
    // scan gives no answer.
    const BYTE mixedBreaks[] = {0x0A, 0, 0, 0x0A};
    EXPECT_EQ(detector.Detect(utf16le, sizeof(utf16le)), CsEncodingDetector::EncUtf16Le);
    EXPECT_EQ(detector.Detect(utf16be, sizeof(utf16be)), CsEncodingDetector::EncUtf16Be);
    EXPECT_EQ(detector.ScanLineBreaks(mixedBreaks, sizeof(mixedBreaks)), CsEncodingDetector::EncNone);
    EXPECT_EQ(detector.Detect(nullptr, 0), CsEncodingDetector::EncAscii);

    // 0xE8 would open a three-byte UTF-8 sequence, but 'b' cannot continue one, so the bytes count
    // as ANSI.
    const BYTE latin[] = {'a', 0xE8, 'b'};
    EXPECT_EQ(detector.Detect(latin, sizeof(latin)), CsEncodingDetector::EncAnsi);
    // Without zero meaning binary, a zero byte is ASCII to the UTF-8 scan.
    const BYTE withZero[] = {'a', 0, 'b'};
    EXPECT_EQ(detector.Detect(withZero, sizeof(withZero)), CsEncodingDetector::EncNone);
    // The setting stays with the detector, so a Detect call added below this line would run with
    // it too.
    detector.m_bZeroMeansBinary = FALSE;
    EXPECT_EQ(detector.Detect(withZero, sizeof(withZero)), CsEncodingDetector::EncAscii);

    EXPECT_EQ(CsEncodingDetector::BomLength(CsEncodingDetector::EncUtf8Bom), 3);
    EXPECT_EQ(CsEncodingDetector::BomLength(CsEncodingDetector::EncUtf16BeBom), 2);
    EXPECT_EQ(CsEncodingDetector::BomLength(CsEncodingDetector::EncUtf8), 0);
}

TEST(CsEncodingDetectorTest, PercentSettingsTakeOnly1To99)
{
    CsEncodingDetector detector;
    // Values outside 1 to 99 are ignored without an error, so the starting value of 70 is still
    // there after both calls.
    detector.SetExpectedZeroPercent(0);
    detector.SetExpectedZeroPercent(100);
    EXPECT_EQ(detector.GetExpectedZeroPercent(), 70);
    detector.SetExpectedZeroPercent(1);
    EXPECT_EQ(detector.GetExpectedZeroPercent(), 1);
    detector.SetExpectedZeroPercent(99);
    EXPECT_EQ(detector.GetExpectedZeroPercent(), 99);
    detector.SetUnexpectedZeroPercent(-5);
    EXPECT_EQ(detector.GetUnexpectedZeroPercent(), 10);
    detector.SetUnexpectedZeroPercent(1);
    EXPECT_EQ(detector.GetUnexpectedZeroPercent(), 1);
}
