// SPDX-License-Identifier: MIT
#include "browser/CsWebMessageJson.h"

#include <gtest/gtest.h>

// Compares the whole text that Build makes from a map, so member order, spacing and escaping all
// count.
TEST(CsWebMessageJsonTest, MembersInByteOrderOfNames)
{
    struct Case
    {
        const char* name;
        std::map<CString, CString> pairs;
        const char* expected;
    };
    // In byte order "B" (0x42) precedes "_" (0x5f) and "a" (0x61). In the last row the line end
    // must come out as two characters, backslash and n.
    const Case cases[] = {
        {"empty", {}, "{}"},
        {"b then a", {{"b", "2"}, {"a", "1"}}, R"({"a":"1","b":"2"})"},
        {"capitals first", {{"a", "x"}, {"B", "y"}, {"_", "z"}}, R"({"B":"y","_":"z","a":"x"})"},
        {"Czech values stay UTF-8", {{"text", "Příliš žluťoučký kůň"}}, R"({"text":"Příliš žluťoučký kůň"})"},
        {"quotes, backslash and line end", {{"q", "say \"hi\"\\\n"}}, R"({"q":"say \"hi\"\\\n"})"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(CsWebMessageJson::Build(c.pairs).GetString(), c.expected);
    }
}
