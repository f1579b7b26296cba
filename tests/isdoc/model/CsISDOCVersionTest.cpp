// SPDX-License-Identifier: MIT
#include "isdoc/model/CsISDOCVersion.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Checks how a version text of two or three numeric parts is read, shown, compared and turned into
// a number. Each VersionCase row gives a text, the expected parse result, the three parts and the
// text shown afterwards, and one loop runs every row through both FromString and the text
// constructor. Parts reads the getters one by one, since ToString leaves out a zero last part and
// gives a malformed text back as written. The other tests cover the ranges kept by the setters,
// the packed number and the ordering.
struct VersionCase
{
    const char* name;
    const char* text;
    // 1 for a well-formed text and 0 for a malformed one, whose three parts must then read as 0.
    int parsed;
    // The parts and the text for a version text; the text as written for a malformed one.
    unsigned int main, major, minor;
    const char* shown;
};

// Prints all three parts, so 5.1 gives "5.1.0" here but "5.1" from ToString.
std::string Parts(const CsISDOCVersion& v)
{
    return std::to_string(v.GetMainVersion()) + "." + std::to_string(v.GetMajorSubVersion()) + "." +
           std::to_string(v.GetMinorSubVersion());
}
} // namespace

TEST(CsISDOCVersionTest, TextsOfEveryPublishedVersionAndMalformedOnes)
{
    const VersionCase cases[] = {
        {"5.1", "5.1", 1, 5, 1, 0, "5.1"},
        {"5.1.0", "5.1.0", 1, 5, 1, 0, "5.1"},
        {"5.2", "5.2", 1, 5, 2, 0, "5.2"},
        {"5.2.1", "5.2.1", 1, 5, 2, 1, "5.2.1"},
        {"5.2.3", "5.2.3", 1, 5, 2, 3, "5.2.3"},
        {"5.3", "5.3", 1, 5, 3, 0, "5.3"},
        {"5.3.1", "5.3.1", 1, 5, 3, 1, "5.3.1"},
        {"6.0", "6.0", 1, 6, 0, 0, "6.0"},
        {"6.0.1", "6.0.1", 1, 6, 0, 1, "6.0.1"},
        {"6.0.2", "6.0.2", 1, 6, 0, 2, "6.0.2"},
        {"blanks around", " 6.0.2\n", 1, 6, 0, 2, "6.0.2"},
        {"unpublished but well formed", "5.2.9", 1, 5, 2, 9, "5.2.9"},
        {"largest parts", "99.99.99", 1, 99, 99, 99, "99.99.99"},
        // Clamping these would turn them into versions a factory serves.
        {"main below 5", "4.2", 0, 0, 0, 0, "4.2"},
        {"main above 99", "100.1.0", 0, 0, 0, 0, "100.1.0"},
        {"major 0 with main 5", "5.0.1", 0, 0, 0, 0, "5.0.1"},
        {"major above 99", "6.100.0", 0, 0, 0, 0, "6.100.0"},
        {"letters", "ver 6.0.2 final", 0, 0, 0, 0, "ver 6.0.2 final"},
        {"letters only", "abc", 0, 0, 0, 0, "abc"},
        {"empty", "", 0, 0, 0, 0, ""},
        {"one part", "5", 0, 0, 0, 0, "5"},
        {"four parts", "5.2.3.4", 0, 0, 0, 0, "5.2.3.4"},
        {"empty part", "5..1", 0, 0, 0, 0, "5..1"},
        {"trailing dot", "5.2.", 0, 0, 0, 0, "5.2."},
        {"sign", "+6.0.1", 0, 0, 0, 0, "+6.0.1"},
        {"huge part", "6.0.99999999999999999999", 0, 0, 0, 0, "6.0.99999999999999999999"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsISDOCVersion version;
        EXPECT_EQ(c.parsed, version.FromString(c.text));
        // The parse result and the malformed state must be opposites.
        EXPECT_EQ(c.parsed ? 0 : 1, version.IsMalformed());
        EXPECT_EQ(std::to_string(c.main) + "." + std::to_string(c.major) + "." + std::to_string(c.minor),
                  Parts(version));
        EXPECT_STREQ(c.shown, version.ToString().GetString());

        // The text constructor gives the same; a malformed version equals no published one.
        const CsISDOCVersion constructed{CString(c.text)};
        EXPECT_TRUE(constructed == version);
        if (!c.parsed)
        {
            // A malformed version counts as number 0, which puts it below the published versions
            // in the loop.
            EXPECT_EQ(0UL, constructed.ToNumber());
            for (const char* published : {"5.1", "5.2", "5.2.1", "5.2.2", "5.2.3", "5.3", "5.3.1", "6.0.1", "6.0.2"})
            {
                EXPECT_TRUE(constructed != CsISDOCVersion(CString(published))) << published;
                EXPECT_TRUE(constructed < CsISDOCVersion(CString(published))) << published;
            }
        }
    }
}

TEST(CsISDOCVersionTest, SettersKeepTheRangesAndLeaveAMalformedVersion)
{
    // Values out of range are corrected here, not refused: main 4 becomes 5, major 0 becomes 1
    // because main 5 has no 5.0, and minor 100 becomes 0, not 99.
    const CsISDOCVersion clamped(4, 0, 100);
    EXPECT_EQ("5.1.0", Parts(clamped));
    // With main 6 a major part of 0 is allowed and stays.
    const CsISDOCVersion six(6, 0, 1);
    EXPECT_EQ("6.0.1", Parts(six));

    CsISDOCVersion version{CString("x")};
    ASSERT_TRUE(version.IsMalformed());
    // Setting one part ends the malformed state. The others then start from 1 and 0, not from the
    // zeros shown while malformed, which gives 6.1.0.
    version.SetMainVersion(6);
    EXPECT_FALSE(version.IsMalformed());
    EXPECT_EQ("6.1.0", Parts(version));

    // A failed parse does not keep the parts of an earlier one.
    version.FromString("6.0.2");
    version.FromString("6.x");
    EXPECT_STREQ("6.x", version.ToString().GetString());
    // Clear leads back to 5.1 and does not leave a malformed version.
    version.Clear();
    EXPECT_STREQ("5.1", version.ToString().GetString());
}

TEST(CsISDOCVersionTest, NumbersAndOrdering)
{
    CsISDOCVersion version;
    // The number packs two digits for each part after the main one: 6 * 10000 + 0 * 100 + 1 =
    // 60001.
    EXPECT_EQ(1, version.FromNumber(60001));
    EXPECT_STREQ("6.0.1", version.ToString().GetString());
    EXPECT_EQ(60001UL, version.ToNumber());
    // 50099 would be 5.0.99, which main 5 does not allow. The result is 0 and the parts go to
    // 5.1.0.
    EXPECT_EQ(0, version.FromNumber(50099));
    EXPECT_EQ("5.1.0", Parts(version));
    // Main would be 100 here, one above the limit; 999999 is the last number that fits.
    EXPECT_EQ(0, version.FromNumber(1000000));
    EXPECT_EQ(1, version.FromNumber(999999));
    EXPECT_EQ("99.99.99", Parts(version));

    const CsISDOCVersion v523{CString("5.2.3")};
    const CsISDOCVersion v53{CString("5.3")};
    const CsISDOCVersion v601{CString("6.0.1")};
    // The major part outweighs the minor one: 50203 is less than 50300.
    EXPECT_TRUE(v523 < v53);
    EXPECT_TRUE(v53 <= v53);
    EXPECT_TRUE(v601 > v53);
    EXPECT_TRUE(v601 >= v523);
    EXPECT_TRUE(v53 == CsISDOCVersion(5, 3, 0));
    EXPECT_FALSE(v53 != v53);
    const CsISDOCVersion copy = v601;
    EXPECT_TRUE(copy == v601);
}
