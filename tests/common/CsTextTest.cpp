// SPDX-License-Identifier: MIT
#include "common/CsText.h"

#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Checks the CsText helpers on short literals: splitting and wrapping, joining, truncating,
// character filters, case handling, number recognition and formatting. The calls are largely
// independent of each other; the join state and the append target accumulate, and the string table
// has to be registered before the resource lookups. Lists of pieces are turned into vectors of
// std::string, so a whole result is compared at once. Many literals hold accented letters, because
// a UTF-8 character of several bytes must be neither cut nor matched in part.
std::vector<std::string> Pieces(const CsList<CString>& list)
{
    std::vector<std::string> out;
    for (const CString& item : list)
    {
        out.push_back(item.Str());
    }
    return out;
}

using Strings = std::vector<std::string>;
} // namespace

TEST(CsTextTest, SplitBySeparatorCharactersAndFlags)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* separator;
        // The flags add up: 1 drops empty pieces, 2 takes the separator as one whole string
        // instead of a set of characters, 4 trims each piece. With 5 trimming comes first, so a
        // piece holding one space becomes empty and is dropped.
        int flags;
        // A separator at the very end leaves an empty last piece: "xabyab" cut at "ab" gives x, y
        // and an empty text.
        Strings expected;
    } cases[] = {
        {"empty piece kept", "a,,b", ",", 0, {"a", "", "b"}},
        {"empty piece dropped", "a,,b", ",", 1, {"a", "b"}},
        {"pieces trimmed", "a; b", ";", 4, {"a", "b"}},
        {"trimmed to empty then dropped", "a; ;b", ";", 5, {"a", "b"}},
        {"each character separates", "a,b;c", ",;", 0, {"a", "b", "c"}},
        {"whole separator", "xabyab", "ab", 2, {"x", "y", ""}},
        {"no hit gives the whole text", "abc", ",", 0, {"abc"}},
        {"empty text gives one empty piece", "", ",", 0, {""}},
        {"empty text with flag 1 gives nothing", "", ",", 1, {}},
        {"no separators", "a,b", "", 0, {"a,b"}},
        {"multi-byte separator character", "jedna·dvě·tři", "·", 0, {"jedna", "dvě", "tři"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pieces(CsText::Split(c.text, c.separator, c.flags)), c.expected);
    }
}

TEST(CsTextTest, SplitByListOfSeparatorsFindsEveryHit)
{
    // The cuts follow the text and not the order of the separator list, where the second entry is
    // the one hit first.
    EXPECT_EQ(Pieces(CsText::Split("a--b<>c", CsList<CString>{"<>", "--"})), (Strings{"a", "b", "c"}));
    // Overlapping hits of one separator each cut, leaving empty pieces, and nothing of a separator leaks into a
    // piece.
    EXPECT_EQ(Pieces(CsText::Split("xaaay", CsList<CString>{"aa"})), (Strings{"x", "", "y"}));
    // "abc" is hit at 1 and "b" at 2, inside it. Both cut, which leaves the empty piece, and the
    // last piece starts at 4, behind the longer hit.
    EXPECT_EQ(Pieces(CsText::Split("xabcy", CsList<CString>{"abc", "b"})), (Strings{"x", "", "y"}));
}

TEST(CsTextTest, SplitAtCutsBeforeDistinctSortedPositions)
{
    // The positions may come unsorted and repeated: 4, 2, 2 cuts at 2 and 4.
    EXPECT_EQ(Pieces(CsText::SplitAt("abcdef", CsList<int>{4, 2, 2})), (Strings{"ab", "cd", "ef"}));
    // Cuts at 0 and at the length are valid and leave empty pieces at the ends; flag 1 drops them,
    // as it does in Split.
    EXPECT_EQ(Pieces(CsText::SplitAt("abcdef", CsList<int>{0, 6})), (Strings{"", "abcdef", ""}));
    EXPECT_EQ(Pieces(CsText::SplitAt("abcdef", CsList<int>{0, 6}, 1)), (Strings{"abcdef"}));
    EXPECT_EQ(Pieces(CsText::SplitAt("abc", CsList<int>{})), (Strings{"abc"}));
    // Positions below zero or past the length are skipped, so only the 1 cuts here.
    EXPECT_EQ(Pieces(CsText::SplitAt("abc", CsList<int>{-1, 9, 1})), (Strings{"a", "bc"}));
}

TEST(CsTextTest, LengthCutsCountCharactersAndNeverSplitOne)
{
    EXPECT_EQ(Pieces(CsText::SplitByLength("abcdefg", 3)), (Strings{"abc", "def", "g"}));
    // The word has 9 characters in 13 bytes; counted in characters it falls into 4, 4 and 1.
    EXPECT_EQ(Pieces(CsText::SplitByLength("žluťoučký", 4)), (Strings{"žluť", "oučk", "ý"}));
    EXPECT_EQ(Pieces(CsText::SplitByLength("", 3)), Strings{});
    // With a length of zero no piece could ever move forward, so the result is an empty list.
    EXPECT_EQ(Pieces(CsText::SplitByLength("abc", 0)), Strings{});

    // The first three letters hold no white space and are cut at the full width. The next three
    // characters begin with the space, and breaking after it leaves it as a piece of its own.
    EXPECT_EQ(Pieces(CsText::WrapText("čšř žýá", 3, TRUE)), (Strings{"čšř", " ", "žýá"}));
    // The limit counts characters and includes the suffix: the ellipsis takes three bytes but
    // counts as one, which leaves room for three letters.
    EXPECT_EQ(CsText::TruncateWithSuffix("příliš dlouhý", "…", 4), CString("pří…"));
}

TEST(CsTextTest, WrapTextBreaksAtWhiteSpaceWhenAsked)
{
    // A line keeps the white space it breaks at, so the pieces joined together give the original
    // text again.
    EXPECT_EQ(Pieces(CsText::WrapText("aaa bbb ccc", 5, TRUE)), (Strings{"aaa ", "bbb ", "ccc"}));
    EXPECT_EQ(Pieces(CsText::WrapText("aaa bbb ccc", 5, FALSE)), (Strings{"aaa b", "bb cc", "c"}));
    // A word longer than the width offers no white space to break at and is cut at the width.
    EXPECT_EQ(Pieces(CsText::WrapText("abcdefgh", 3, TRUE)), (Strings{"abc", "def", "gh"}));
    // Empty text still gives one empty line, unlike in SplitByLength, while a width of zero gives
    // no line at all.
    EXPECT_EQ(Pieces(CsText::WrapText("", 3, TRUE)), (Strings{""}));
    EXPECT_EQ(Pieces(CsText::WrapText("abc", 0, TRUE)), Strings{});
}

TEST(CsTextTest, JoinSkipsEmptyItemsUnlessAsked)
{
    const CsList<CString> items{"a", "", "b"};
    EXPECT_EQ(CsText::Join(items, ","), CString("a,b"));
    EXPECT_EQ(CsText::Join(items, ",", TRUE), CString("a,,b"));
    EXPECT_EQ(CsText::Join(CsList<CString>{"", ""}, ","), CString(""));
    EXPECT_EQ(CsText::Join(CsList<CString>{"a", "b"}, " - "), CString("a - b"));
    EXPECT_EQ(CsText::JoinInts(CsList<int>{1, -2, 30}, ";"), CString("1;-2;30"));

    // Carries a join from call to call: the empty first item leaves no trace, so the separator
    // appears only once, before y.
    CsText::JoinState state;
    state.Add("", ",");
    state.Add("x", ",");
    state.Add("y", ",");
    EXPECT_EQ(state.m_strText, CString("x,y"));
}

TEST(CsTextTest, TruncateWithSuffixLeavesShortTextsAlone)
{
    struct Case
    {
        const char* text;
        // The limit includes the suffix, so 6 leaves three letters before the three dots. A limit
        // below the suffix length cuts the suffix itself: 2 gives two dots. At 10 the text just
        // fits and stays whole.
        int max;
        const char* expected;
    } cases[] = {
        {"abcdefghij", 6, "abc..."},
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghij", 9, "abcdef..."},
        {"ab", 6, "ab"},
        {"", 6, ""},
        {"abcdefghij", 2, ".."},
        {"abcdefghij", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.max));
        EXPECT_EQ(CsText::TruncateWithSuffix(c.text, "...", c.max), CString(c.expected));
    }
}

TEST(CsTextTest, SmallCompositions)
{
    CString target;
    CsText::AppendWithSeparator(target, ", ", "a");
    // The separator goes in only because the target already holds text; the call before added just
    // the item.
    CsText::AppendWithSeparator(target, ", ", "b");
    EXPECT_EQ(target, CString("a, b"));
    EXPECT_EQ(CsText::Concat("ab", "cd"), CString("abcd"));
    // An empty text gets no affix. For other texts TRUE puts it at the end and FALSE at the front.
    EXPECT_EQ(CsText::AddAffix("", "x", TRUE), CString(""));
    EXPECT_EQ(CsText::AddAffix("a", "x", TRUE), CString("ax"));
    EXPECT_EQ(CsText::AddAffix("a", "x", FALSE), CString("xa"));
    EXPECT_EQ(CsText::Repeat("ab", 3), CString("ababab"));
    EXPECT_EQ(CsText::Repeat("ab", -1), CString(""));
    EXPECT_EQ(Pieces(CsText::EncloseAll(CsList<CString>{"a", "b"}, "'")), (Strings{"'a'", "'b'"}));
}

TEST(CsTextTest, CharacterSetsMatchWholeCharacters)
{
    EXPECT_EQ(CsText::Trim("xxaxbxx", "x"), CString("axb"));
    EXPECT_EQ(CsText::TrimLeft("ššaš", "š"), CString("aš"));
    EXPECT_EQ(CsText::TrimRight("ššaš", "š"), CString("šša"));
    // ž and ť share their lead byte; removing one must not touch the other.
    EXPECT_EQ(CsText::FilterChars("žluťoučký", "ž", TRUE), CString("luťoučký"));
    // The last argument reverses the filter: TRUE removes the listed characters, FALSE keeps only
    // those.
    EXPECT_EQ(CsText::FilterChars("žluťoučký", "ťý", FALSE), CString("ťý"));
    // Each listed character is replaced by the whole replacement text, not by the character at the
    // same position in it.
    EXPECT_EQ(CsText::ReplaceChars("a-b_c", "-_", "··"), CString("a··b··c"));
    EXPECT_EQ(CsText::RemoveChar("a.b.c", '.'), CString("abc"));
    EXPECT_EQ(CsText::RemoveChar("čaček", U'č'), CString("aek"));
    // Only runs of listed characters shrink, so the double dash stays.
    EXPECT_EQ(CsText::CollapseRepeats("a  b\t\tc--d", " \t"), CString("a b\tc--d"));
    EXPECT_EQ(CsText::CollapseRepeats("ššš", "š"), CString("š"));
}

TEST(CsTextTest, ByteClassFilters)
{
    // Bell and backspace go too, although C's isspace does not count them as white space.
    EXPECT_EQ(CsText::RemoveWhitespace(" a\tb\r\nc\v\f\a\b "), CString("abc"));
    EXPECT_EQ(CsText::RemoveControlChars("a\x01\tb\n\x1f\x7f\rc"), CString("a\tb\n\rc"));
    // Printable means ASCII here: the accented letter is dropped along with the control character.
    EXPECT_EQ(CsText::KeepPrintable("a\x01~ č"), CString("a~ "));
    EXPECT_EQ(CsText::ExtractDigits("a1b2-3"), CString("123"));
    EXPECT_EQ(CsText::ExtractHexDigits("0xFfgG9"), CString("0Ff9"));
    EXPECT_EQ(CsText::LeadingDigits("123abc45"), CString("123"));
    EXPECT_EQ(CsText::TrailingDigits("123abc45"), CString("45"));
    EXPECT_EQ(CsText::TrailingDigits("abc"), CString(""));
    EXPECT_TRUE(CsText::IsDigits("0123"));
    // Empty text is refused, although it holds no character that is not a digit.
    EXPECT_FALSE(CsText::IsDigits(""));
    EXPECT_FALSE(CsText::IsDigits("12a"));
    EXPECT_TRUE(CsText::IsHexDigits("09afAF"));
    EXPECT_FALSE(CsText::IsHexDigits("0x1"));
}

TEST(CsTextTest, CaseHandling)
{
    EXPECT_EQ(CsText::ReplaceNoCase("Faktura FAKTURA faktura", "faktura", "doklad"), CString("doklad doklad doklad"));
    // Replaced text is not searched again. The three letters become two each, six in all;
    // rescanning would find new hits without end.
    EXPECT_EQ(CsText::ReplaceNoCase("aAa", "a", "aa"), CString("aaaaaa"));
    EXPECT_EQ(CsText::ReplaceNoCase("ŽLUŤ a žluť", "žluť", "x"), CString("x a x"));
    // An empty search text matches nowhere, so the text is unchanged; CountOccurrences likewise
    // gives 0 for it.
    EXPECT_EQ(CsText::ReplaceNoCase("abc", "", "x"), CString("abc"));
    EXPECT_EQ(CsText::CountOccurrences("abcABCabc", "abc"), 2);
    EXPECT_EQ(CsText::CountOccurrences("abcABCabc", "abc", FALSE), 3);
    // Hits do not overlap: they are counted at 0 and 2, not at 1.
    EXPECT_EQ(CsText::CountOccurrences("aaaa", "aa"), 2);
    EXPECT_EQ(CsText::CountOccurrences("abc", ""), 0);
    EXPECT_TRUE(CsText::StartsWith("Faktura", "Fak"));
    EXPECT_FALSE(CsText::StartsWith("Faktura", "fak"));
    EXPECT_TRUE(CsText::StartsWithNoCase("Faktura", "fAK"));
    EXPECT_TRUE(CsText::StartsWith("abc", ""));
    EXPECT_FALSE(CsText::StartsWith("ab", "abc"));
    EXPECT_EQ(CsText::ToUpper("čaj"), CString("ČAJ"));
    EXPECT_EQ(CsText::ToLower("ČAJ"), CString("čaj"));
}

TEST(CsTextTest, IntegerAndNumberTests)
{
    struct Case
    {
        const char* text;
        // Blanks around the value and one leading sign are accepted. An exponent needs digits
        // before and after it and takes no point of its own, so "1E", "E5" and "1E2.5" fail.
        bool integer;
        bool number;
    } cases[] = {
        {" -12\t", true, true}, {"+7", true, true},      {"1-2", false, false},   {"--1", false, false},
        {"", false, false},     {"  ", false, false},    {"1.5E-3", false, true}, {"-1.5E-3", false, true},
        {"-1E+5", false, true}, {"1.5e3", false, true},  {"1.2.3", false, false}, {"1E", false, false},
        {"E5", false, false},   {"1E2E3", false, false}, {"1E2.5", false, false}, {".", false, true},
        {"-", true, true},      {"1,5", false, false},   {"12a", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // BOOL is an integer type; the cast lets any non-zero result compare equal to true.
        EXPECT_EQ(static_cast<bool>(CsText::IsInteger(c.text)), c.integer);
        EXPECT_EQ(static_cast<bool>(CsText::IsNumber(c.text, TRUE)), c.number);
    }
    // Without the point flag the C runtime locale's decimal point counts; the process here runs in the C locale.
    EXPECT_TRUE(CsText::IsNumber("1.5", FALSE));
}

TEST(CsTextTest, Formatting)
{
    // Identifiers far from any real table's.
    static const StringTableEntry table[] = {
        {0x7A5E0001u, "Faktura č. %d"},
        {0x7A5E0002u, "%1 / %2"},
    };
    // Has to exist before the lookups below, which find their texts through it. The table is
    // static and so outlives the registrar.
    const StringTableRegistrar registrar(table, std::size(table));

    EXPECT_EQ(CsText::Format("%s-%03d", "a", 7), CString("a-007"));
    // Inserts are numbered, so the text decides their order, whereas printf-style arguments are
    // used up from left to right.
    EXPECT_EQ(CsText::FormatMessage("%2 %1", "a", "b"), CString("b a"));
    EXPECT_EQ(CsText::LoadResString(0x7A5E0001u), CString("Faktura č. %d"));
    EXPECT_EQ(CsText::FormatRes(0x7A5E0001u, 42), CString("Faktura č. 42"));
    EXPECT_EQ(CsText::FormatMessageRes(0x7A5E0002u, "x", "y"), CString("x / y"));
    // An identifier without an entry gives an empty text, and formatting with it gives an empty
    // text as well instead of failing.
    EXPECT_EQ(CsText::LoadResString(0x7A5E00FFu), CString(""));
    EXPECT_EQ(CsText::FormatRes(0x7A5E00FFu, 1), CString(""));
}
