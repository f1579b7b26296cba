// SPDX-License-Identifier: MIT
// A document's bidirectional controls and invisible characters wherever the program shows the document: the invoice
// page of every template (which the printout is made of), the source page, the document tree, the texts of records
// and dialogs, and the names offered for saving. No control of the document may reorder what the user reads.
#include "AppTestSupport.h"
#include "common/CsTextMarks.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsSupplements.h"
#include "viewer/app/CsDocumentTreeFiller.h"
#include "viewer/app/CsRefusalTexts.h"
#include "viewer/app/CsSourcePage.h"
#include "viewer/app/CsSupplementFiles.h"
#include "viewer/app/CsVisibleText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{
const std::string DataDir = VELMORA_VIEWER_DATA_DIR;
const char* const Templates[] = {"Xsl/QvnReport.xsl",       "Xsl/ltf/QvnReport.xsl", "XslSk/QvnReport.xsl",
                                 "XslSk/ltf/QvnReport.xsl", "Xsl/QvnDetail.xsl",     "XslSk/QvnDetail.xsl"};

const std::string Lre = "\xE2\x80\xAA", Rle = "\xE2\x80\xAB", Pdf = "\xE2\x80\xAC", Lro = "\xE2\x80\xAD",
                  Rlo = "\xE2\x80\xAE", Lri = "\xE2\x81\xA6", Rli = "\xE2\x81\xA7", Fsi = "\xE2\x81\xA8",
                  Pdi = "\xE2\x81\xA9";
const std::string Mark = "\xEF\xBF\xBD";
const std::string Zwsp = "\xE2\x80\x8B", Shy = "\xC2\xAD", WordJoiner = "\xE2\x81\xA0", Rlm = "\xE2\x80\x8F";
const std::string Alef = "\xD7\x90", Bet = "\xD7\x91";

// The bidirectional controls found in the text, by name.
std::string ControlsIn(const std::string& text)
{
    const std::pair<const char*, const std::string*> controls[] = {{"LRE", &Lre}, {"RLE", &Rle}, {"PDF", &Pdf},
                                                                   {"LRO", &Lro}, {"RLO", &Rlo}, {"LRI", &Lri},
                                                                   {"RLI", &Rli}, {"FSI", &Fsi}, {"PDI", &Pdi}};
    std::string found;
    for (const auto& [name, bytes] : controls)
    {
        if (text.find(*bytes) != std::string::npos)
        {
            found += std::string(found.empty() ? "" : " ") + name;
        }
    }
    return found;
}

std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
    {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The sample invoice with a bidirectional control or an invisible character in each kind of value: its number, the
// supplier's name, the account, IBAN, variable symbol, tax number, the note and a line's description, and a customer
// named in Hebrew, whose letters run right to left.
std::string HostileInvoice()
{
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    xml = ReplaceOnce(xml, "<ID>FV-1/2021</ID>", "<ID>FV-" + Rlo + "2026-000001</ID>");
    xml = ReplaceOnce(xml, "<Name>Demoverze</Name>", "<Name>Demo" + Rlo + "verze</Name>");
    xml = ReplaceOnce(xml, "<Name>Odběratel 1</Name>", "<Name>" + Alef + Bet + " 1</Name>");
    xml = ReplaceOnce(xml, "<ID>1234567890</ID>", "<ID>12345" + Lro + "67890</ID>");
    xml = ReplaceOnce(xml, "<IBAN></IBAN>", "<IBAN>CZ65" + Zwsp + "0800</IBAN>");
    xml =
        ReplaceOnce(xml, "<VariableSymbol>10111</VariableSymbol>", "<VariableSymbol>101" + Shy + "11</VariableSymbol>");
    xml = ReplaceOnce(xml, "<CompanyID>CZ12345678</CompanyID>", "<CompanyID>CZ1234" + WordJoiner + "5678</CompanyID>");
    xml = ReplaceOnce(xml, "<Note></Note>",
                      "<Note>Zaplaťte do 14" + Zwsp + " dnů " + Rli + "x" + Pdi + " " + Rlm + "1-2</Note>");
    xml = ReplaceOnce(xml, "<Description>Zboží 1</Description>",
                      "<Description>Zboží " + Rle + "1" + Pdf + "</Description>");
    return xml;
}
} // namespace

TEST(CsShownTextTest, EveryTemplateShowsTheDocumentsControlsAndIsolatesRightToLeftValues)
{
    AppTest::ScratchFolder scratch;
    const std::string path = scratch.Write("hostile.isdoc", HostileInvoice());
    // What the page shows of each value; in identifiers every invisible character shows too, where a text (the note)
    // keeps its zero-width space but shows its right-to-left mark, which would turn "1-2" into "2-1".
    const std::string shown[] = {
        "<span class=\"no\">FV-" + Mark + "2026-000001</span>",
        "<div class=\"name\">Demo" + Mark + "verze</div>",
        "<td>12345" + Mark + "67890/1234</td>",
        "<td>CZ65" + Mark + "0800</td>",
        "<td>101" + Mark + "11</td>",
        "<td>CZ1234" + Mark + "5678</td>",
        "<div class=\"note\">Zaplaťte do 14" + Zwsp + " dnů " + Mark + "x" + Mark + " " + Mark + "1-2</div>",
        "Zboží " + Mark + "1" + Mark,
    };
    // The customer's name, of a right-to-left script, stands in an isolate of its own.
    const std::string isolated = "<div class=\"name\"><bdi>" + Alef + Bet + " 1</bdi></div>";
    const auto withoutIsolates = [](std::string page)
    {
        for (const std::string_view tag : {"<bdi>", "</bdi>"})
        {
            for (std::size_t at = page.find(tag); at != std::string::npos; at = page.find(tag, at))
            {
                page.erase(at, tag.size());
            }
        }
        return page;
    };
    const bool xsltproc = AppTest::HaveXsltproc();
    for (const char* xsl : Templates)
    {
        std::vector<std::pair<std::string, std::string>> pages = {
            {"program", AppTest::ReportPage(path, DataDir + "/" + xsl)}};
        // Without the program's own functions the templates write the same text in XSLT, and isolate every value.
        if (xsltproc)
        {
            pages.emplace_back("xsltproc", AppTest::XsltprocPage(path, DataDir + "/" + xsl));
        }
        for (const auto& [by, page] : pages)
        {
            SCOPED_TRACE(std::string(xsl) + " by " + by);
            ASSERT_FALSE(page.empty());
            EXPECT_EQ("", ControlsIn(page));
            // The title, plain text, is the print job's name.
            EXPECT_NE(std::string::npos, page.find(" doklad FV-" + Mark + "2026-000001</title>"));
            EXPECT_NE(std::string::npos, page.find(isolated));
            for (const std::string& value : shown)
            {
                EXPECT_NE(std::string::npos, withoutIsolates(page).find(value)) << value;
            }
        }
        // The program isolates only what needs it: an element per value costs the page's layout.
        const std::string& page = pages.front().second;
        for (std::size_t at = page.find("<bdi>"); at != std::string::npos; at = page.find("<bdi>", at + 1))
        {
            EXPECT_EQ(Alef, page.substr(at + 5, Alef.size())) << page.substr(at, 40);
        }
    }
}

namespace
{
// The code points of a string variable of the stylesheet, written as character references.
std::vector<char32_t> ListOf(const std::string& stylesheet, const std::string& name)
{
    const std::string start = "<xsl:variable name=\"" + name + "\" select=\"'";
    const std::size_t from = stylesheet.find(start);
    EXPECT_NE(std::string::npos, from) << name;
    std::vector<char32_t> list;
    if (from == std::string::npos)
    {
        return list;
    }
    const std::size_t end = stylesheet.find('\'', from + start.size());
    for (std::size_t at = stylesheet.find("&#x", from); at < end; at = stylesheet.find("&#x", at + 1))
    {
        list.push_back(static_cast<char32_t>(std::stoul(stylesheet.substr(at + 3, 6), nullptr, 16)));
    }
    return list;
}
} // namespace

// Without the program's own elements (xsltproc), the templates mark through the lists of QvnMarks.xsl: on every code
// point XML may hold they mark what the program marks, in a text and in an identifier.
TEST(CsShownTextTest, TemplatesFallbackMarksWhatTheProgramMarks)
{
    const std::string stylesheet = AppTest::ReadFile(DataDir + "/Xsl/QvnMarks.xsl");
    const struct
    {
        const char* list;
        const char* shown;
        CsTextMarks::Kind kind;
    } lists[] = {{"bidi", "bidiShown", CsTextMarks::kText}, {"hidden", "hiddenShown", CsTextMarks::kIdentifier}};
    for (const auto& list : lists)
    {
        SCOPED_TRACE(list.list);
        const std::vector<char32_t> marked = ListOf(stylesheet, list.list);
        const std::vector<char32_t> shown = ListOf(stylesheet, list.shown);
        EXPECT_EQ(std::vector<char32_t>(marked.size(), 0xFFFD), shown);
        const std::set<char32_t> listed(marked.begin(), marked.end());
        EXPECT_EQ(marked.size(), listed.size());
        for (char32_t c = 1; c <= 0x10FFFF; ++c)
        {
            const bool xmlChar = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                                 (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
            ASSERT_EQ(xmlChar && CsTextMarks::IsMarked(c, list.kind), listed.count(c) == 1)
                << std::hex << "U+" << static_cast<unsigned>(c);
        }
    }
}

TEST(CsShownTextTest, TheProgramsOtherTextsShowTheDocumentsControls)
{
    // The document tree: the number with every invisible character shown, each name with its controls shown, and no
    // isolate mark, which would stand in the way of the tree's type-ahead.
    CsIsDocInvoicePtr invoice(new CsIsDocInvoice());
    // A tab shows as the gap it is on the page: so in the tree too.
    invoice->SetId(CString(("FV-" + Rlo + "2026" + Zwsp + "-1\t" + Shy + "2").c_str()));
    CsSupplementPtr supplement;
    supplement->SetFileName(CString(("přílohy" + Rli + "/faktura" + Rlo + "fdp" + Rlm + "2-1.exe").c_str()));
    supplement->SetExistsInArchive(TRUE);
    supplement->SetCheckState(CsIDSupplement::csDigestMismatch);
    invoice->GetSupplementList()->Add(supplement);
    const CsDocumentTreeNode root = CsDocumentTreeFiller(invoice).Build(2);
    ASSERT_EQ(1u, root.m_lstChildren.size());
    const CsDocumentTreeNode& folder = root.m_lstChildren.front();
    ASSERT_EQ(1u, folder.m_lstChildren.size());

    const std::string name = "faktura" + Mark + "fdp" + Mark + "2-1.exe";
    const struct
    {
        const char* place;
        std::string text;
        std::string expected;
    } cases[] = {
        {"tree root", root.m_strText.GetString(), "FV-" + Mark + "2026" + Mark + "-1 " + Mark + "2"},
        {"tree folder", folder.m_strText.GetString(), "přílohy" + Mark},
        {"tree item", folder.m_lstChildren.front().m_strText.GetString(), name},
        // The name a save dialog offers and "Uložit vše..." writes is the tree's with the mark a file's name carries.
        {"offered name", SupplementFileName(supplement->GetFileName()).GetString(), "faktura_fdp_2-1.exe"},
        // Texts of records, tooltips and message boxes set the document's text into a sentence in isolation.
        {"sentence", CsVisibleText::Isolated(CString(("a" + Rlo + "b" + Pdi).c_str())).GetString(),
         Fsi + "a" + Mark + "b" + Mark + Pdi},
        {"identifier", CsVisibleText::IsolatedIdentifier(CString(("1" + Shy + "2" + Lri).c_str())).GetString(),
         Fsi + "1" + Mark + "2" + Mark + Pdi},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(test.expected, test.text) << test.place;
    }

    // A tooltip and record of an attachment that did not check: the name isolated in the sentence, and no other mark.
    const std::string problem = CsRefusalTexts::SupplementProblem(supplement).GetString();
    EXPECT_NE(std::string::npos, problem.find(Fsi + "přílohy" + Mark + "/" + name + Pdi)) << problem;
    EXPECT_EQ("FSI PDI", ControlsIn(problem));
}

// The source page shows the whole file by the rule of identifiers: every character that draws nothing shows as the
// mark, in a number, a text, an attribute or a comment alike; line breaks and tabs are the file's layout.
TEST(CsShownTextTest, SourcePageShowsTheControlsAndIsolatesRightToLeftTexts)
{
    const std::string Lrm = "\xE2\x80\x8E";
    const std::string xml = "<Invoice>\n\t<ID>FV-" + Rlo + "2026</ID><Name a=\"" + Alef + "-1\">" + Alef + Bet +
                            " 12</Name><Note>Káva " + Lri + "</Note><!-- " + Bet + " --><VariableSymbol>FV-2026" +
                            Zwsp + "-000001</VariableSymbol><Note x=\"1" + Shy + "2\">a" + Lrm + "b" + Rlm +
                            "c</Note><!-- " + WordJoiner + " --></Invoice>";
    const std::string page = CsSourcePage::Build(CString(xml.c_str())).GetString();
    EXPECT_EQ("", ControlsIn(page));
    for (const std::string& hidden : {Zwsp, Shy, Lrm, Rlm, WordJoiner})
    {
        EXPECT_EQ(std::string::npos, page.find(hidden)) << page;
    }
    EXPECT_NE(std::string::npos, page.find("&gt;\n\t&lt;ID")) << page;
    EXPECT_NE(std::string::npos, page.find("FV-" + Mark + "2026")) << page;
    EXPECT_NE(std::string::npos, page.find("Káva " + Mark));
    EXPECT_NE(std::string::npos, page.find("FV-2026" + Mark + "-000001"));
    EXPECT_NE(std::string::npos, page.find("&quot;1" + Mark + "2&quot;"));
    EXPECT_NE(std::string::npos, page.find("a" + Mark + "b" + Mark + "c"));
    EXPECT_NE(std::string::npos, page.find("&lt;!-- " + Mark + " --&gt;"));
    // Text, attribute values and comments of a right-to-left script are isolated; others get no element more.
    EXPECT_NE(std::string::npos, page.find("<bdi>" + Alef + Bet + " 12</bdi>")) << page;
    EXPECT_NE(std::string::npos, page.find("<bdi>&quot;" + Alef + "-1&quot;</bdi>")) << page;
    EXPECT_NE(std::string::npos, page.find("<bdi>&lt;!-- " + Bet + " --&gt;</bdi>")) << page;
    EXPECT_EQ(3u,
              [&]
              {
                  std::size_t n = 0;
                  for (std::size_t at = page.find("<bdi>"); at != std::string::npos; at = page.find("<bdi>", at + 1))
                  {
                      ++n;
                  }
                  return n;
              }());
}
