// SPDX-License-Identifier: MIT
#include "platform/CString.h"

#include "PlatformTestSupport.h"
#include "platform/CException.h"
#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Checks the string class against fixed expected results: printf-style formatting, numbered
// message inserts, case changes, trimming, tokenizing, searching, editing, buffer access, BSTR
// conversion and string tables. Formatted turns a variadic call into one FormatV call, so a result
// can stand directly in an expectation. GetLength counts UTF-8 bytes, while trimming and reversing
// work on whole characters. The locale test changes process-wide state through CommaLocale, which
// restores it when the test ends.
CString Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString Formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString s;
    s.FormatV(format, args);
    va_end(args);
    return s;
}
} // namespace

TEST(CStringTest, FormatFollowsPrintfInTheCLocale)
{
    EXPECT_EQ(Formatted("%d|%5.2f|%-4s|%x|%%|%c", -12, 3.14159, "ab", 255u, 'z'), "-12| 3.14|ab  |ff|%|z");
    EXPECT_EQ(Formatted("%g %e", 0.0001, 12345.678), "0.0001 1.234568e+04");
    // Longer than any fixed first guess of the buffer.
    const std::string longText(5000, 'x');
    // 5000 letters plus the two angle brackets give 5002, so a cut at a fixed buffer size would
    // show in the length.
    EXPECT_EQ(Formatted("<%s>", longText.c_str()).GetLength(), 5002);
}

TEST(CStringTest, FormatIgnoresTheProcessNumericLocale)
{
    CommaLocale comma;
    // Without a comma locale the expectations would pass whether or not formatting depends on the
    // locale, so the test is skipped.
    if (!comma.Active())
    {
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    EXPECT_EQ(Formatted("%.2f %g", 1.5, 2.25), "1.50 2.25");
    CString s("x");
    s.AppendFormat("%.1f", 0.5);
    EXPECT_EQ(s, "x0.5");
}

TEST(CStringTest, FormatMessageInsertsNumberedArguments)
{
    struct Case
    {
        const char* name;
        CString actual;
        const char* expected;
    };
    CString reordered;
    reordered.FormatMessage("%2 before %1", "one", "two");
    CString typed;
    // A printf specification between exclamation marks gives the type of an insert: %1!d! reads
    // the int 3 and %2!.2f! prints 9.5 as 9.50. The plain %3 takes a string.
    typed.FormatMessage("%1!d! items, %2!.2f! total, %3", 3, 9.5, "done");
    CString repeated;
    repeated.FormatMessage("%1%2%1", "\"", "text");
    CString escapes;
    // %% yields one percent sign, %n a line break, and %0 ends the message, so the word after it
    // is dropped.
    escapes.FormatMessage("100%% sure%n%1%0ignored", "x");
    CString czech;
    czech.FormatMessage("Soubor %1 nelze otevřít", CString("faktura č. 1.isdoc"));
    const Case cases[] = {
        {"reordered", reordered, "two before one"},
        {"typed inserts", typed, "3 items, 9.50 total, done"},
        {"insert used twice", repeated, "\"text\""},
        {"escapes and end", escapes, "100% sure\nx"},
        {"UTF-8 kept", czech, "Soubor faktura č. 1.isdoc nelze otevřít"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(CStringTest, CzechTextStaysIntact)
{
    CString s("Příliš žluťoučký kůň");
    // 20 characters, nine of them two bytes long: 20 + 9 = 29.
    EXPECT_EQ(s.GetLength(), 29); // bytes of UTF-8
    CString upper(s);
    upper.MakeUpper();
    EXPECT_EQ(upper, "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ");
    upper.MakeLower();
    EXPECT_EQ(upper, "příliš žluťoučký kůň");
    EXPECT_EQ(s.CompareNoCase("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ"), 0);
    EXPECT_NE(s.Compare("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ"), 0);
    CString reversed("kůň");
    // Reversal goes by character; swapping single bytes would put continuation bytes ahead of
    // their lead bytes and break the UTF-8.
    EXPECT_EQ(reversed.MakeReverse(), "ňůk");
}

TEST(CStringTest, TrimRemovesWholeCharactersOfTheSet)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* set; // null: white space
        const char* both;
        const char* left;
        const char* right;
    };
    // The set is a collection of characters, not a prefix to match: from "xyaxbyx" with "xy" the
    // left trim stops at a, the right trim at b, and the x between them stays.
    const Case cases[] = {
        {"white space", " \t\r\nab c \v\f", nullptr, "ab c", "ab c \v\f", " \t\r\nab c"},
        {"character set", "xyaxbyx", "xy", "axb", "axbyx", "xyaxb"},
        {"multi-byte set", "––a–b––", "–", "a–b", "a–b––", "––a–b"},
        {"set of Czech letters", "ščxšč", "čš", "x", "xšč", "ščx"},
        {"everything trimmed", "aaa", "a", "", "", ""},
        {"nothing to trim", "abc", "x", "abc", "abc", "abc"},
        // A set byte that is only part of a character in the text must not cut that character.
        {"partial byte of a character", "ča", "\xc4", "ča", "ča", "ča"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CString both(c.text);
        CString left(c.text);
        CString right(c.text);
        if (c.set == nullptr)
        {
            both.Trim();
            left.TrimLeft();
            right.TrimRight();
        }
        else
        {
            both.Trim(c.set);
            left.TrimLeft(c.set);
            right.TrimRight(c.set);
        }
        EXPECT_EQ(both, c.both);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
    CString one("..a..");
    EXPECT_EQ(one.Trim('.'), "a");
}

TEST(CStringTest, TokenizeSkipsDelimiterRunsAndEndsWithMinusOne)
{
    const CString s(";a,,b;čč;");
    int pos = 0;
    std::vector<std::string> tokens;
    // pos is tested after the call because the call that finds no further token sets it to -1, and
    // its empty result must not be stored. The trailing ";" therefore adds no fourth token.
    for (CString t = s.Tokenize(",;", pos); pos != -1; t = s.Tokenize(",;", pos))
    {
        tokens.push_back(t.GetString());
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "čč"}));
    EXPECT_EQ(pos, -1);

    int empty = 0;
    EXPECT_EQ(CString(",,,").Tokenize(",", empty), "");
    EXPECT_EQ(empty, -1);
    int negative = -1;
    // The -1 left by a finished scan is not a valid start, so pos has to be reset before the
    // string is scanned again.
    EXPECT_THROWS_FRAMEWORK(s.Tokenize(",", negative), CInvalidArgException);
}

TEST(CStringTest, SearchingAndCutting)
{
    const CString s("abcabc");
    EXPECT_EQ(s.Find('b'), 1);
    EXPECT_EQ(s.Find('b', 2), 4);
    EXPECT_EQ(s.Find("ca"), 2);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(s.Find('a', 99), -1);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.FindOneOf("xc"), 2);
    EXPECT_EQ(s.Mid(4), "bc");
    EXPECT_EQ(s.Mid(1, 2), "bc");
    EXPECT_EQ(s.Mid(10, 2), "");
    // A negative start counts as 0 and the count stays 2, so the result is "ab" and not an empty
    // string.
    EXPECT_EQ(s.Mid(-3, 2), "ab");
    EXPECT_EQ(s.Left(10), "abcabc");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Right(2), "bc");
    EXPECT_EQ(s.Right(10), "abcabc");
    EXPECT_EQ(CString("123abc").SpanIncluding("0123456789"), "123");
    EXPECT_EQ(CString("abc;def").SpanExcluding(";,"), "abc");
}

TEST(CStringTest, EditingMembersReturnCountsAndLengths)
{
    CString s("a-b-c");
    EXPECT_EQ(s.Replace("-", "--"), 2);
    EXPECT_EQ(s, "a--b--c");
    EXPECT_EQ(s.Replace('-', '+'), 4);
    EXPECT_EQ(s.Remove('+'), 4);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.Insert(1, "XY"), 5);
    EXPECT_EQ(s.Insert(99, '!'), 6);
    EXPECT_EQ(s, "aXYbc!");
    EXPECT_EQ(s.Delete(1, 2), 4);
    EXPECT_EQ(s.Delete(3, 10), 3);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(CString("x") + "y" + CString("z") + '!', "xyz!");
}

TEST(CStringTest, IndexedAccessOutsideTheTextRaises)
{
    CString s("ab");
    EXPECT_EQ(s[1], 'b');
    // Reading at index 2, the length, gives the terminator, but writing there raises, since it
    // would overwrite the end mark.
    EXPECT_EQ(s.GetAt(2), '\0');
    s.SetAt(0, 'x');
    EXPECT_EQ(s, "xb");
    EXPECT_THROWS_FRAMEWORK(s.GetAt(3), CInvalidArgException);
    EXPECT_THROWS_FRAMEWORK(s.GetAt(-1), CInvalidArgException);
    EXPECT_THROWS_FRAMEWORK(s.SetAt(2, 'y'), CInvalidArgException);
}

TEST(CStringTest, BufferAccessTakesTheLengthFromTheTerminatorOrTheCaller)
{
    CString s("abc");
    // Room for 10 characters plus the terminator, hence the 11 passed to snprintf.
    char* p = s.GetBuffer(10);
    std::snprintf(p, 11, "%s", "hello");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    // Cuts "hello" to "hel"; the pointer is fetched anew because the one from before ReleaseBuffer
    // may no longer be valid.
    p = s.GetBufferSetLength(3);
    p[2] = 'L';
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, "heL");
}

TEST(CStringTest, AllocSysStringRoundTripsThroughUtf16)
{
    struct Case
    {
        const char* name;
        const char* text;
        // Length in UTF-16 code units: the emoji takes a surrogate pair, so "a😀b" has 4.
        UINT units;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "ISDOC 6.0.2", 11},
        {"Czech letters", "Příliš žluťoučký kůň úpěl ďábelské ódy", 38},
        {"outside the BMP", "a😀b", 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BSTR b = CString(c.text).AllocSysString();
        // Even empty text must give a real BSTR; the test stops here on null because b is indexed
        // below.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(SysStringLen(b), c.units);
        EXPECT_EQ(b[c.units], u'\0');
        EXPECT_EQ(CString(b), c.text);
        SysFreeString(b);
    }
    BSTR czech = CString("č").AllocSysString();
    EXPECT_EQ(czech[0], u'\u010D');
    SysFreeString(czech);
    // A broken sequence becomes U+FFFD rather than disappearing.
    BSTR broken = CString("a\xC4").AllocSysString();
    EXPECT_EQ(std::u16string(broken, SysStringLen(broken)), u"a\uFFFD");
    SysFreeString(broken);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
}

TEST(CStringTest, LoadStringReadsTheRegisteredTables)
{
    static const StringTableEntry table[] = {{41001, "Faktura %1 ze dne %2"}, {41002, "Částka %s"}};
    StringTableRegistrar registrar(table, std::size(table));
    CString s;
    ASSERT_TRUE(s.LoadString(41001));
    EXPECT_EQ(s, "Faktura %1 ze dne %2");
    s = "unchanged";
    // An unknown ID returns false and leaves the old text in place.
    EXPECT_FALSE(s.LoadString(49999));
    EXPECT_EQ(s, "unchanged");
    CString message;
    message.FormatMessage(41001u, "FV-1", "15.03.2024");
    EXPECT_EQ(message, "Faktura FV-1 ze dne 15.03.2024");
    CString formatted;
    formatted.Format(41002u, "12,50");
    EXPECT_EQ(formatted, "Částka 12,50");
    AfxFormatString2(s, 41001, "A", "B");
    EXPECT_EQ(s, "Faktura A ze dne B");
}
