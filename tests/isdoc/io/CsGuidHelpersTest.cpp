// SPDX-License-Identifier: MIT
#include "isdoc/io/CsGuidHelpers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Checks the GUID helpers against fixed texts: formatting, parsing, recognition, creation, and
// then hex numbers, the short code and file extensions. The first test proves FormatGuid against a
// literal and then uses it to compare parsed GUIDs as text. Recognition and parsing share one
// table, since both must accept and refuse the same texts.
TEST(CsGuidHelpersTest, FormatsAndParsesBothForms)
{
    const GUID guid{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
    EXPECT_EQ(CString("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"), FormatGuid(guid));
    EXPECT_EQ(CString("0A1B2C3D4E5F60718293A4B5C6D7E8F9"), FormatGuidWithoutHyphens(guid));
    // The second text is in small letters without hyphens, yet must give the same GUID as the
    // first.
    for (const char* text : {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", "0a1b2c3d4e5f60718293a4b5c6d7e8f9"})
    {
        SCOPED_TRACE(text);
        GUID parsed{};
        ASSERT_EQ(TRUE, ParseGuidText(text, parsed));
        EXPECT_EQ(FormatGuid(guid), FormatGuid(parsed));
    }
}

TEST(CsGuidHelpersTest, RecognisesGuidTexts)
{
    // A zero GUID counts as a GUID and as null, while malformed or empty text is neither. Length
    // alone does not decide: "0A1B2C3D-4E5F-6071-8293-A4B5C6D7" has 32 characters, as the form
    // without hyphens does, but is refused.
    struct Case
    {
        const char* name;
        const char* text;
        int isGuid;
        int isNull;
    } const cases[] = {
        {"capitals with hyphens", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", TRUE, FALSE},
        {"small letters", "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", TRUE, FALSE},
        {"without hyphens", "0A1B2C3D4E5F60718293A4B5C6D7E8F9", TRUE, FALSE},
        {"zero with hyphens", "00000000-0000-0000-0000-000000000000", TRUE, TRUE},
        {"zero without hyphens", "00000000000000000000000000000000", TRUE, TRUE},
        {"hyphen at the tenth place", "0A1B2C3D4-E5F-6071-8293-A4B5C6D7E8F9", FALSE, FALSE},
        {"hyphens in 32 characters", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7", FALSE, FALSE},
        {"letter outside hex", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG", FALSE, FALSE},
        {"braces", "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", FALSE, FALSE},
        {"too short", "0A1B2C3D4E5F60718293A4B5C6D7E8F", FALSE, FALSE},
        {"empty", "", FALSE, FALSE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.isGuid, IsGuidText(c.text));
        EXPECT_EQ(c.isNull, IsNullGuidText(c.text));
        // Begins with non-zero fields; only the result is compared here, not what a refused text
        // leaves in them.
        GUID guid{1, 2, 3, {4}};
        EXPECT_EQ(c.isGuid, ParseGuidText(c.text, guid));
    }
}

TEST(CsGuidHelpersTest, NewGuidsAreDistinctAndEmptyOnesAreZero)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i)
    {
        const CString text = NewGuidText();
        EXPECT_EQ(TRUE, IsGuidText(text));
        EXPECT_EQ(FALSE, IsNullGuidText(text));
        // insert gives false for a text already in the set, so a repeat among the 50 fails here.
        EXPECT_TRUE(seen.insert(text.Str()).second);
    }
    EXPECT_EQ(32, NewGuidTextWithoutHyphens().GetLength());
    EXPECT_EQ(CString("00000000-0000-0000-0000-000000000000"), EmptyGuidText());
    EXPECT_EQ(CString("00000000000000000000000000000000"), EmptyGuidTextWithoutHyphens());
    EXPECT_EQ(TRUE, IsNullGuid(GUID{}));
    // Only the last byte is set, so a check that stopped before the end would take this for null.
    EXPECT_EQ(FALSE, IsNullGuid(GUID{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}}));
}

TEST(CsGuidHelpersTest, HexShortCodeAndExtension)
{
    // The start value 7 differs from both expected results, so a call that wrote nothing would
    // show.
    BYTE b = 7;
    WORD w = 7;
    EXPECT_EQ(TRUE, HexToByte("fE", b));
    EXPECT_EQ(0xFE, b);
    EXPECT_EQ(TRUE, HexToWord("0102", w));
    EXPECT_EQ(0x0102, w);
    EXPECT_EQ(FALSE, HexToByte("", b));
    EXPECT_EQ(FALSE, HexToWord("12G4", w));
    // The refused "12G4" must leave the earlier 0x0102 in place, not the part before the G.
    EXPECT_EQ(0x0102, w);

    GUID guid{};
    ASSERT_EQ(TRUE, ParseGuidText("ABCDEF01-2345-6789-ABCD-EF0123456789", guid));
    // None of the letters of the GUID text appear in the short code.
    EXPECT_EQ(CString("012345012"), GuidToShortCode(guid));

    // The new extension is given without its dot, and the folder and base name stay.
    EXPECT_EQ(CString("/data/invoice.isdoc"), ChangeExtension("/data/invoice.xml", "isdoc"));
}
