// SPDX-License-Identifier: MIT
#include "platform/StringTable.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
// Checks how a CString finds a text by number: in the loaded language table first, then in the
// tables registered at that moment. A registrar's table counts only while the registrar lives, but
// the language table outlasts a test, so the test that loads one clears it before it ends;
// otherwise its texts would still answer in later tests.
const StringTableEntry kBuiltIn[] = {{42001, "Soubor nelze otevřít."}, {42002, "Uložit"}};
} // namespace

TEST(StringTableTest, LanguageTableOverridesAndFallsBack)
{
    StringTableRegistrar registrar(kBuiltIn, std::size(kBuiltIn));
    ScratchFolder scratch;
    const std::string path = scratch.File("en.strings");
    {
        // The inner block closes the stream, so the whole text is written before it is loaded.
        std::ofstream out(path, std::ios::binary);
        // The file holds a backslash and an n, which loading must turn into a line break, and a
        // carriage return that must not reach the text.
        out << "# English\n42001\tThe file cannot be opened.\\nTry again.\r\n\n42900\tOnly here\n";
    }
    ASSERT_TRUE(StringTable::LoadLanguageFile(path.c_str()));
    CString s;
    ASSERT_TRUE(s.LoadString(42001));
    EXPECT_EQ(s, "The file cannot be opened.\nTry again.");
    ASSERT_TRUE(s.LoadString(42002)); // missing from the language: the built-in text
    EXPECT_EQ(s, "Uložit");
    ASSERT_TRUE(s.LoadString(42900));

    StringTable::ClearLanguageTable();
    ASSERT_TRUE(s.LoadString(42001));
    EXPECT_EQ(s, "Soubor nelze otevřít.");
    EXPECT_FALSE(s.LoadString(42900));
}

TEST(StringTableTest, MalformedLanguageFileIsRefusedWhole)
{
    ScratchFolder scratch;
    const std::string path = scratch.File("bad.strings");
    // The first content has a good line before the bad one, so the last check can catch a loader
    // that keeps what it read before failing.
    for (const char* content :
         {"42001\tfine\nnot a number\ttext\n", "42001 no tab\n", "42001\tbad escape \\q\n", "99999999999\ttoo large\n"})
    {
        SCOPED_TRACE(content);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << content;
        }
        EXPECT_FALSE(StringTable::LoadLanguageFile(path.c_str()));
    }
    EXPECT_FALSE(StringTable::LoadLanguageFile(scratch.File("missing").c_str()));
    CString s;
    EXPECT_FALSE(s.LoadString(42001)); // nothing registered in this test, nothing half-loaded
}

TEST(StringTableTest, UnregisteredTableIsNoLongerSearched)
{
    static const StringTableEntry table[] = {{42100, "dočasný"}};
    CString s;
    {
        StringTableRegistrar registrar(table, std::size(table));
        EXPECT_TRUE(s.LoadString(42100));
    }
    EXPECT_FALSE(s.LoadString(42100));
}
