// SPDX-License-Identifier: MIT
#include "xml/CsXmlDocText.h"

#include "IsdocSamples.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXsltStop.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The text as the document's indented save in UTF-8 gives it.
std::string SavedText(const CsXmlDocPtr& doc)
{
    doc->SetConvertCodePage(0);
    doc->SetIndent(1);
    CString out;
    EXPECT_EQ(1, doc->SaveToString(out));
    return out.Str();
}

std::string WrittenText(const CsXmlDocPtr& doc)
{
    std::string text;
    EXPECT_TRUE(CsXmlDocText(*doc).Write([&](std::string_view written) { text = written; }));
    return text;
}

CsXmlDocPtr Loaded(const std::string& xml)
{
    CsXmlDocPtr doc;
    EXPECT_EQ(1, doc->Load(CString(xml), 1)) << xml;
    return doc;
}

// Documents of the pieces whose layout the formatter decides: elements with and without text beside them, comments,
// instructions, CDATA, references, prefixes, blanks, depths past the indentation's last level.
std::string Generated(std::mt19937& random)
{
    static const char* const pieces[] = {
        "<a>",      "</a>",          "<b x='1' y=\"&amp;&lt;\"/>", "text",   "  ",    "\n",   "<!--c-->",
        "<?pi d?>", "<![CDATA[x]]>", "<p:c xmlns:p='u'>",          "</p:c>", "&amp;", "<e/>", "\xC5\x99"};
    std::string xml;
    std::vector<std::string> open;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i)
    {
        const std::string piece = pieces[random() % std::size(pieces)];
        if (piece == "<a>" || piece.rfind("<p:c", 0) == 0)
        {
            open.push_back(piece == "<a>" ? "</a>" : "</p:c>");
            xml += piece;
        }
        else if (piece.rfind("</", 0) == 0)
        {
            if (!open.empty())
            {
                xml += open.back();
                open.pop_back();
            }
        }
        else
        {
            xml += piece;
        }
    }
    for (; !open.empty(); open.pop_back())
    {
        xml += open.back();
    }
    if (random() % 5 == 0)
    {
        std::string deep;
        for (int depth = 0; depth < 40; ++depth)
        {
            deep = "<n>" + deep + "</n>";
            if (depth == 20)
            {
                deep = "<n>" + deep + (random() % 2 ? "<z/>" : "t") + "</n>";
            }
        }
        xml += deep;
    }
    xml = "<r>" + xml + "</r>";
    return random() % 4 == 0 ? "<!--top-->\n" + xml + "<?end?>" : xml;
}
} // namespace

// The text is the one the document's indented save writes, byte for byte: the samples, documents of every piece the
// layout depends on (a seeded generator and cases by hand), and what only a built tree holds.
TEST(CsXmlDocTextTest, WritesWhatTheIndentedSaveWrites)
{
    std::vector<std::string> documents = {
        "<?xml version='1.0' standalone='yes'?><r a='&#10;&#13;&#9;&quot;&lt;&gt;&amp;\xC5\x99' xml:lang='cs'/>",
        // No encoding named: libxml2's own writer gives the attribute's "ř" as a reference unless it names one.
        "<r a='\xC5\x99' b=\"'\"><!-- c --><?p?><x>\xC5\x99 &lt;&gt;&amp;&#13;</x><y> <z/> </y></r>",
        "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>",
        "<!DOCTYPE r [<!ELEMENT r ANY><!-- in the subset -->]><r><s/></r>",
        "<r xmlns='urn:a' xmlns:b='urn:b'><b:s b:t='1'><u xmlns=''/></b:s></r>",
        "<r><![CDATA[]]><s/></r>",
    };
    for (const auto& entry : std::filesystem::directory_iterator(IsdocSamples::SharedPath("samples")))
    {
        if (entry.path().extension() == ".isdoc")
        {
            documents.push_back(IsdocSamples::ReadFile(entry.path().string()));
        }
    }
    std::mt19937 random(20261217);
    for (int i = 0; i < 2000; ++i)
    {
        documents.push_back(Generated(random));
    }
    for (const std::string& xml : documents)
    {
        SCOPED_TRACE(xml.substr(0, 200));
        const CsXmlDocPtr doc = Loaded(xml);
        ASSERT_EQ(SavedText(doc), WrittenText(doc));
    }

    // Only a built tree holds a CDATA section with "]]>" in it, or a namespace whose URI has both kinds of quote.
    const CsXmlDocPtr built = Loaded("<r><s/></r>");
    xmlNodePtr root = xmlDocGetRootElement(built->GetUnderlyingDoc());
    const std::string section = "a]]>b]]]>c]]";
    xmlAddChild(root->children, xmlNewCDataBlock(built->GetUnderlyingDoc(), BAD_CAST section.c_str(),
                                                 static_cast<int>(section.size())));
    xmlNewNs(root, BAD_CAST "urn:\"q\"'", BAD_CAST "q");
    xmlNewNs(root->children, BAD_CAST "urn:\"q\"", BAD_CAST "d");
    xmlAddChild(root, xmlNewDocTextLen(built->GetUnderlyingDoc(), BAD_CAST "a\rb", 3));
    EXPECT_EQ(SavedText(built), WrittenText(built));
}

// A text asked to stop is not handed over, nor is one of a document without a tree.
TEST(CsXmlDocTextTest, GivesNothingWhenStoppedOrWithoutATree)
{
    const CsXmlDocPtr doc = Loaded("<r><s/></r>");
    const CsXmlDocText text(*doc);
    CsXsltStop stop;
    bool used = false;
    EXPECT_TRUE(text.Write([&](std::string_view) { used = true; }, &stop));
    EXPECT_TRUE(used);
    used = false;
    stop.Request();
    EXPECT_FALSE(text.Write([&](std::string_view) { used = true; }, &stop));
    CsXmlDocPtr empty(new CsXmlDoc(CString("never-loaded.xml")));
    EXPECT_FALSE(CsXmlDocText(*empty).Write([&](std::string_view) { used = true; }));
    EXPECT_FALSE(used);
}

// Written on another thread while the document's own thread transforms it (libxslt unlinks the document type from the
// top and marks the elements' order in them), the text is the one written alone, in whatever order the two go.
TEST(CsXmlDocTextTest, IsWrittenBesideATransformationOfTheDocument)
{
    std::string xml = "<!DOCTYPE faktura SYSTEM \"faktura.dtd\"><faktura>";
    for (int line = 0; line < 20000; ++line)
    {
        xml += "<radek c=\"" + std::to_string(line) + "\"><popis>Žluťoučký kůň</popis></radek>";
    }
    xml += "</faktura>";
    const CsXmlDocPtr doc = Loaded(xml);
    const std::string alone = SavedText(doc);
    IsdocSamples::ScratchFolder folder;
    const std::string stylesheet = folder.Write("count.xsl", R"x(<xsl:stylesheet version="1.0"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:output method="text"/>
        <xsl:template match="/"><xsl:value-of select="count(//radek[popis])"/></xsl:template></xsl:stylesheet>)x");
    const CsXmlDocText text(*doc);
    std::string beside;
    std::thread writer([&] { text.Write([&](std::string_view written) { beside = written; }); });
    const CString counted = doc->XsltTransform(CString(stylesheet.c_str()));
    writer.join();
    EXPECT_NE(-1, counted.Find("20000"));
    EXPECT_TRUE(beside == alone);
}
