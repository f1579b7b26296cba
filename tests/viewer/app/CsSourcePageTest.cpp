// SPDX-License-Identifier: MIT
#include "viewer/app/CsSourcePage.h"

#include "common/CsTextMarks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

TEST(CsSourcePageTest, TagsAttributesAndCommentsAreColouredInRuns)
{
    // One element per run of a colour: the blank and "=" inside a tag stand in the run before them.
    EXPECT_EQ("<div class=\"b\"><span class=\"tag\">&lt;a </span><span class=\"att\">b=</span>"
              "<span class=\"val\">&quot;1&quot;</span><span class=\"tag\">&gt;</span>t<span class=\"com\">"
              "&lt;!--n--&gt;</span><span class=\"tag\">&lt;/a&gt;\n  &lt;c/&gt;</span></div>",
              std::string(CsSourcePage::Highlight("<a b=\"1\">t<!--n--></a>\n  <c/>").Str()));
    // Unterminated constructs end with the text, nothing is lost or left open.
    EXPECT_EQ("<div class=\"b\"><span class=\"tag\">&lt;a </span><span class=\"val\">&quot;x</span></div>",
              std::string(CsSourcePage::Highlight("<a \"x").Str()));
    EXPECT_EQ("<div class=\"b\"><span class=\"com\">&lt;!-- open</span></div>",
              std::string(CsSourcePage::Highlight("<!-- open").Str()));
}

namespace
{
// The text a page body shows: its markup left out and its character references read.
std::string ShownText(const std::string& body)
{
    std::string text;
    for (std::size_t i = 0; i < body.size();)
    {
        if (body[i] == '<')
        {
            i = body.find('>', i) + 1;
            continue;
        }
        if (body[i] == '&')
        {
            const std::size_t end = body.find(';', i);
            const std::string name = body.substr(i + 1, end - i - 1);
            text += name == "amp" ? '&' : name == "lt" ? '<' : name == "gt" ? '>' : name == "quot" ? '"' : '?';
            i = end + 1;
            continue;
        }
        text += body[i++];
    }
    return text;
}

// How often a text occurs.
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
    {
        ++count;
    }
    return count;
}
} // namespace

TEST(CsSourcePageTest, ThePageShowsTheDocumentsTextExactlyInWholeBlocksOfLines)
{
    std::vector<std::string> texts = {"", "plain", "<a>\r\n<b x='1' y = \"&amp;\"/>\n</a>\n",
                                      "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e \"x\">]>\n<a><![CDATA[ <\n> ]]>&e;</a>"};
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VELMORA_SHARED_DIR) + "/isdoc/samples"))
    {
        if (entry.path().extension() == ".isdoc")
        {
            std::ifstream file(entry.path(), std::ios::binary);
            texts.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    }
    // A long document: 3,000 lines of elements, with comments and blank lines between them.
    std::string longText = "<Invoice>\n";
    for (int line = 0; line < 1000; ++line)
    {
        longText += "  <Line id=\"" + std::to_string(line) + "\">\n    <Note>a &amp; b</Note>\n  </Line>\n";
        if (line % 97 == 0)
        {
            longText += "\n  <!-- comment\n over lines -->\n";
        }
    }
    texts.push_back(longText + "</Invoice>\n");
    ASSERT_GT(texts.size(), 6u);
    for (const std::string& xml : texts)
    {
        const std::string body = CsSourcePage::Highlight(CString(xml)).Str();
        // Every character as it is but those that draw nothing (a sample's soft hyphen), each shown as U+FFFD.
        EXPECT_EQ(CsTextMarks::Shown(xml, CsTextMarks::kIdentifier), ShownText(body));
        // Blocks follow each other and each closes every run it opens; the next starts at the start of a line.
        const std::string blockStart = "<div class=\"b\">";
        ASSERT_EQ(0u, body.rfind(blockStart, 0));
        std::size_t at = 0;
        while (at < body.size())
        {
            const std::size_t end = body.find("</div>", at);
            ASSERT_NE(std::string::npos, end);
            const std::string block = body.substr(at + blockStart.size(), end - at - blockStart.size());
            EXPECT_EQ(Count(block, "<span"), Count(block, "</span>"));
            EXPECT_LE(Count(block, "\n"), 200u + 3u);
            at = end + 6;
            if (at < body.size())
            {
                EXPECT_EQ(at, body.find(blockStart, at));
                EXPECT_EQ('\n', ShownText(block).back());
            }
        }
    }
    const std::string longBody = CsSourcePage::Highlight(CString(texts.back())).Str();
    EXPECT_GE(Count(longBody, "<div class=\"b\">"), 3000u / 200u);
    // About one element per line of the long document, not one per token.
    EXPECT_LT(Count(longBody, "<span"), 2u * 3200u);
}
