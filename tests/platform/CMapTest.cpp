// SPDX-License-Identifier: MIT
#include "platform/CMap.h"

#include "platform/CString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Checks the hash map through both ways of writing, lookup, removal and a full walk. A walk starts
// at GetStartPosition, which is null for an empty map, and GetNextAssoc moves the position on
// until it becomes null.
TEST(CMapTest, LookupSetAtAndRemove)
{
    CMapStringToString m;
    m.SetAt("klíč", "hodnota");
    m["a"] = "1";
    // Overwrites the entry made by operator[], so the count below stays 2.
    m.SetAt("a", "2");
    CString value;
    EXPECT_TRUE(m.Lookup("klíč", value));
    EXPECT_EQ(value, "hodnota");
    EXPECT_TRUE(m.Lookup("a", value));
    EXPECT_EQ(value, "2");
    EXPECT_FALSE(m.Lookup("A", value)); // keys are case-sensitive
    EXPECT_EQ(m.GetCount(), 2);
    EXPECT_TRUE(m.RemoveKey("a"));
    EXPECT_FALSE(m.RemoveKey("a"));
    EXPECT_EQ(m.GetCount(), 1);
    m.RemoveAll();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetStartPosition(), nullptr);
}

TEST(CMapTest, IterationVisitsEveryEntryOnce)
{
    CMap<int, int, CString, const CString&> m;
    std::map<int, std::string> expected;
    for (int i = 0; i < 100; ++i)
    {
        m[i * 7] = CString(std::to_string(i).c_str());
        expected[i * 7] = std::to_string(i);
    }
    m.InitHashTable(31); // rehashing keeps the entries
    std::map<int, std::string> seen;
    POSITION pos = m.GetStartPosition();
    while (pos != nullptr)
    {
        int key = 0;
        CString value;
        m.GetNextAssoc(pos, key, value);
        // emplace reports false for a key already seen, which exposes an entry visited twice.
        EXPECT_TRUE(seen.emplace(key, value.GetString()).second);
    }
    EXPECT_EQ(seen, expected);
}
