// SPDX-License-Identifier: MIT
#include "viewer/app/CsStatusRecord.h"

#include "viewer/app/CsStatusPage.h"

#include <gtest/gtest.h>

#include <string>

TEST(CsStatusRecordTest, RowsFollowTheirTypeAndEscapeTheText)
{
    struct Case
    {
        const char* name;
        int type;
        const char* text;
        const char* row;
    };
    // Types 3, 2 and 1 each pick their own class, while 0 and the out-of-range 9 both fall back to
    // trace. Only the error rows end in a blank.
    const Case cases[] = {
        {"error keeps its trailing blank", 3, "Chyba", "<p class=\"error\">Chyba</p> "},
        {"warning", 2, "Pozor", "<p class=\"warning\">Pozor</p>"},
        {"information", 1, "Soubor byl úspěšně otevřen.", "<p class=\"info\">Soubor byl úspěšně otevřen.</p>"},
        {"type 0 is a trace", 0, "Otevírání", "<p class=\"trace\">Otevírání</p>"},
        {"unknown type is a trace", 9, "x", "<p class=\"trace\">x</p>"},
        {"markup is text", 3, "<script>alert(1)</script>&\"'",
         "<p class=\"error\">&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;&#39;</p> "},
        {"percent signs stay", 1, "100 %s %d", "<p class=\"info\">100 %s %d</p>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The whole row is compared, so a lost or extra trailing blank fails too.
        EXPECT_STREQ(c.row, CsStatusRecord(c.type, c.text).FormatRow());
    }
    EXPECT_EQ(CsStatusRecord::Info, CsStatusRecord().GetType());
}

TEST(CsStatusRecordTest, ResultAppendsCopiesInOrder)
{
    CsReaderResult result(1);
    result.AddRecord(0, "a");
    // Appending an empty list must leave the count at 1.
    result.Append(CsStatusRecords());
    ASSERT_EQ(1, result.GetRecords().GetCount());
    CsReaderResult other;
    other.AddRecord(3, "b");
    other.AddRecord(1, "c");
    result.Append(other.GetRecords());
    // "a" keeps index 0, so the appended records land at 1 and 2. The count is asserted first so
    // that GetAt stays within range.
    const CsStatusRecords records = result.GetRecords();
    ASSERT_EQ(3, records.GetCount());
    EXPECT_STREQ("b", records.GetAt(1).GetText());
    EXPECT_STREQ("c", records.GetAt(2).GetText());
    // The appended type 3 record does not turn a result built with 1 into a failed one.
    EXPECT_TRUE(result.IsOk());
    EXPECT_FALSE(other.IsOk());
}

TEST(CsStatusPageTest, PageHoldsTheRowsInOrderWithoutSeparators)
{
    const std::string empty = CsStatusPage::Build(CsStatusRecords()).Str();
    // With no rows, the two blanks before them and the four after them meet as six.
    EXPECT_NE(std::string::npos, empty.find("  <body>\n      \n  </body>\n</html>"));
    EXPECT_EQ('>', empty.back());
    EXPECT_NE(std::string::npos, empty.find("charset=utf-8"));
    EXPECT_NE(std::string::npos, empty.find("default-src 'none'"));

    CsStatusRecords records;
    records.Add(CsStatusRecord(3, "E"));
    records.Add(CsStatusRecord(1, "I"));
    records.Add(CsStatusRecord(1, "J"));
    // A row's percent signs must survive page building, which would break if rows were used as a
    // format string.
    records.Add(CsStatusRecord(1, "%s"));
    const std::string page = CsStatusPage::Build(records).Str();
    EXPECT_NE(std::string::npos, page.find("  <p class=\"error\">E</p> <p class=\"info\">I</p><p class=\"info\">J</p>"
                                           "<p class=\"info\">%s</p>    \n"));
}
