// SPDX-License-Identifier: MIT
#include "viewer/app/CsSourcePage.h"

#include <gtest/gtest.h>

#include <string>

TEST(CsSourcePageTest, DocumentTextCannotChangeThePage)
{
    const std::string xml = "<?xml version=\"1.0\"?>\n<!-- c --><Invoice a=\"x&quot;y\"><Note>`${alert(1)}`</Note>"
                            "<Note>&lt;script&gt;alert(2)&lt;/script&gt;</Note><Path>C:\\faktury\\a.pdf</Path>"
                            "<![CDATA[<script>alert(3)</script>]]></Invoice>";
    const std::string page = CsSourcePage::Build(CString(xml)).Str();
    EXPECT_EQ(std::string::npos, page.find("<script"));
    EXPECT_EQ(std::string::npos, page.find("://"));
    // Backquotes, "${" and backslashes are plain characters of the page.
    EXPECT_NE(std::string::npos, page.find("`${alert(1)}`"));
    EXPECT_NE(std::string::npos, page.find("C:\\faktury\\a.pdf"));
    // Escaped markup in the document stays escaped once more on the page.
    EXPECT_NE(std::string::npos, page.find("&amp;lt;script&amp;gt;alert(2)"));
    EXPECT_NE(std::string::npos, page.find("&lt;![CDATA[&lt;script&gt;alert(3)&lt;/script&gt;]]&gt;"));
}

TEST(CsSourcePageTest, TagsAttributesAndCommentsAreColoured)
{
    const std::string body = CsSourcePage::Highlight("<a b=\"1\">t<!--n--></a>").Str();
    EXPECT_EQ("<span class=\"tag\">&lt;a</span> <span class=\"att\">b</span>=<span class=\"val\">&quot;1&quot;</span>"
              "<span class=\"tag\">&gt;</span>t<span class=\"com\">&lt;!--n--&gt;</span>"
              "<span class=\"tag\">&lt;/a</span><span class=\"tag\">&gt;</span>",
              body);
    // Unterminated constructs end with the text, nothing is lost or left open.
    EXPECT_EQ("<span class=\"tag\">&lt;a</span> <span class=\"val\">&quot;x</span>",
              CsSourcePage::Highlight("<a \"x").Str());
    EXPECT_EQ("<span class=\"com\">&lt;!-- open</span>", CsSourcePage::Highlight("<!-- open").Str());
}
