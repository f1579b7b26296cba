// SPDX-License-Identifier: MIT
#include "common/CsTrustedRoots.h"

#include "common/CsCertInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Checks the list of trusted root thumbprints as a whole, then the lookup a certificate record
// makes with its own hash. The first test pins the size, the first two entries, the last one and
// the form of each entry. The second shows that a hash must match an entry character for
// character.
TEST(CsTrustedRootsTest, ListHoldsDistinctLowerCaseThumbprintsWithTheFixedEntries)
{
    const std::vector<CString>& list = CsTrustedRoots::GetList();
    // Generated from Debian's ca-certificates (see tools/make-trusted-roots.sh).
    ASSERT_EQ(143u, list.size());
    EXPECT_EQ(CString("b1bc968bd4f49d622aa89a81f2150152a41d829c"), list.front());
    EXPECT_EQ(CString("503006091d97d4f5ae39f7cbe7927d7d652d3431"), list[1]);
    EXPECT_EQ(CString("cbba83c8c15a5df1f9736fcad7ef2813064a077d"), list.back());
    std::set<std::string> seen;
    for (const CString& entry : list)
    {
        const std::string text = entry.GetString();
        EXPECT_EQ(40u, text.size()) << text;
        EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789abcdef")) << text;
        // The second member is false when the text is already in the set, so a duplicate fails
        // here.
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
}

TEST(CsTrustedRootsTest, RecordLookupIsExact)
{
    CsCertInfo info;
    EXPECT_FALSE(info.IsTrustedRootThumbprint());
    info.sCryptHash = "cbba83c8c15a5df1f9736fcad7ef2813064a077d";
    EXPECT_TRUE(info.IsTrustedRootThumbprint());
    info.sCryptHash = "CBBA83C8C15A5DF1F9736FCAD7EF2813064A077D";
    EXPECT_FALSE(info.IsTrustedRootThumbprint());
    // A listed entry without its last digit: a prefix is no match.
    info.sCryptHash = "cbba83c8c15a5df1f9736fcad7ef2813064a077";
    EXPECT_FALSE(info.IsTrustedRootThumbprint());
}
