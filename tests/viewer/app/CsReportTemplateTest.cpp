// SPDX-License-Identifier: MIT
#include "AppTestSupport.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// These tests render sample invoices through the XSLT report templates and look for expected text
// in the resulting HTML. Expected values are read from the same document by XPath, or written into
// a sample by text replacement, and then formatted or escaped as the page should show them. One
// test takes a second path, rendering each document with xsltproc as well and comparing the two
// page bodies. Changed documents go to a scratch folder that lives as long as its test, because
// both renderers take file paths.
const std::string DataDir = VELMORA_VIEWER_DATA_DIR;
// Paths are relative to DataDir. The tests tell the language from the path: "XslSk" means Slovak,
// anything else Czech.
const char* const Templates[] = {"Xsl/QvnReport.xsl",       "Xsl/ltf/QvnReport.xsl", "XslSk/QvnReport.xsl",
                                 "XslSk/ltf/QvnReport.xsl", "Xsl/QvnDetail.xsl",     "XslSk/QvnDetail.xsl"};
// U+00A0 as its two UTF-8 bytes. The pages are searched bytewise, so an ordinary space in an
// expected amount would not match.
const std::string Nbsp = "\xC2\xA0";

std::string Transform(const std::string& xmlPath, const std::string& xsl)
{
    return AppTest::ReportPage(xmlPath, DataDir + "/" + xsl);
}

std::string Xsltproc(const std::string& xmlPath, const std::string& xsl)
{
    return AppTest::XsltprocPage(xmlPath, DataDir + "/" + xsl);
}

using AppTest::HaveXsltproc;

std::string Value(const CsXmlDocPtr& doc, const char* localPath)
{
    return doc->GetText(CString(localPath)).GetValue().Str();
}

// An amount as the page writes it for a Czech or Slovak reader: "6 655,00" with no-break spaces.
std::string Money(const std::string& text)
{
    // Text that is not a number, the empty string included, gives 0 here and so "0,00".
    const double value = std::strtod(text.c_str(), nullptr);
    // Rounding to whole cents first lets a carry reach the integer part: "9.999" becomes 1000
    // cents and then "10,00". The absolute value keeps both the quotient and the remainder
    // non-negative.
    const long long cents = std::llround(std::fabs(value) * 100);
    std::string whole = std::to_string(cents / 100);
    // Goes from right to left, so an insertion moves only digits already grouped and the smaller
    // positions stay valid. "1234567" is split at 4, then at 1, giving 1 234 567; "655" starts at
    // 0 and gets no space.
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
    {
        whole.insert(static_cast<std::size_t>(i), Nbsp);
    }
    char fraction[4];
    std::snprintf(fraction, sizeof fraction, "%02lld", cents % 100);
    // The sign is U+2212, the typographic minus, not the ASCII hyphen.
    return (value < 0 ? "\xE2\x88\x92" : "") + whole + "," + fraction;
}

// Text as the HTML output writes it.
std::string Escape(const std::string& text)
{
    // Builds a new string in one pass, so the ampersand of an entity just written is not escaped
    // again. Quotes stay as they are, as in HTML text content, and UTF-8 bytes pass through
    // unchanged.
    std::string out;
    for (const char c : text)
    {
        out += c == '&'   ? std::string("&amp;")
               : c == '<' ? std::string("&lt;")
               : c == '>' ? std::string("&gt;")
                          : std::string(1, c);
    }
    return out;
}

// Changes the first occurrence only, and returns the text unchanged when there is none. The
// literals given to it must therefore match the sample's markup exactly.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    if (at != std::string::npos)
    {
        text.replace(at, from.size(), to);
    }
    return text;
}
} // namespace

TEST(CsReportTemplateTest, EveryTemplateShowsWhatAReaderNeedsForEverySample)
{
    for (const std::string& sample : AppTest::SampleFiles())
    {
        CsXmlDocPtr doc(new CsXmlDoc(CString(sample)));
        ASSERT_TRUE(doc->Load()) << sample;
        // Samples with another root element have none of the invoice fields read below.
        if (doc->GetDocumentRootElement()->GetNodeName() != "Invoice")
        {
            continue;
        }
        // Matching on local-name() lets the same XPath work whatever namespace the sample uses.
        const std::string supplier = Escape(Value(
            doc, "/*/*[local-name()='AccountingSupplierParty']/*/*[local-name()='PartyName']/*[local-name()='Name']"));
        const std::string customer = Escape(Value(
            doc, "/*/*[local-name()='AccountingCustomerParty']/*/*[local-name()='PartyName']/*[local-name()='Name']"));
        const std::string payable =
            Money(Value(doc, "/*/*[local-name()='LegalMonetaryTotal']/*[local-name()='PayableAmount']"));
        // The parentheses make [1] pick the first rate of the whole document; without them it
        // would pick the first within each parent.
        const std::string rate =
            Value(doc, "(/*/*[local-name()='TaxTotal']/*[local-name()='TaxSubTotal']/*[local-name()="
                       "'TaxCategory']/*[local-name()='Percent'])[1]");
        for (const char* xsl : Templates)
        {
            SCOPED_TRACE(sample + " / " + xsl);
            const std::string page = Transform(sample, xsl);
            ASSERT_FALSE(page.empty());
            EXPECT_NE(std::string::npos, page.find(supplier));
            EXPECT_NE(std::string::npos, page.find(customer));
            EXPECT_NE(std::string::npos, page.find(payable)) << payable;
            // A document without any tax rate has nothing to look for.
            if (!rate.empty())
            {
                // The rate with the document's own decimals: "20.0" shows 20,0.
                EXPECT_NE(std::string::npos, page.find(Replace(rate, ".", ",") + Nbsp + "%"));
            }
            const bool slovak = std::string(xsl).find("XslSk") != std::string::npos;
            // The two labels differ only in the last letter, so a template in the wrong language
            // fails here.
            EXPECT_NE(std::string::npos, page.find(slovak ? "K úhrade" : "K úhradě"));
            EXPECT_EQ(std::string::npos, page.find("<script"));
            EXPECT_EQ(std::string::npos, page.find("http://")) << "no remote resource";
        }
    }
}

TEST(CsReportTemplateTest, XsltprocRendersTheSamePageAsTheProgram)
{
    // The program writes the numbers by its own XPath function, xsltproc by the templates' XSLT: the same text for
    // every sample and for numbers of every odd form, in each quantity, price, rate and amount of a line.
    if (!HaveXsltproc())
    {
        GTEST_SKIP() << "xsltproc is not installed";
    }
    AppTest::ScratchFolder scratch;
    std::vector<std::string> documents;
    for (const std::string& sample : AppTest::SampleFiles())
    {
        if (AppTest::ReadFile(sample).find("<Invoice") != std::string::npos)
        {
            documents.push_back(sample);
        }
    }
    const std::string sample = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    // The forms include ones that strtod accepts but an XPath 1.0 number does not (exponent,
    // leading plus), texts that are no number at all, a half-way case for two decimals (1.255),
    // and 9007199254740993, which is 2^53 + 1 and has no exact double.
    const char* const odd[] = {"1e3", "+7", "-0.00", "-0.5", "0012345678.5", "123456789012345678901.123456789",
                               " 12.50 ", "12.3.4", ".5", "5.", "", "-1234.5678", "99999999999.9999", "1.255",
                               "-", "-.0", "1234567890123456", "9007199254740993", " - 5 "};
    const char* const fields[] = {"UnitPrice", "InvoicedQuantity", "LineExtensionAmount", "Percent"};
    int n = 0;
    for (const char* text : odd)
    {
        std::string xml = sample;
        for (const char* field : fields)
        {
            const std::string open = std::string("<") + field;
            // The character after the name must be ">" or a space, otherwise a longer element name
            // with the same beginning could match. The form without attributes is tried first.
            const std::size_t at = xml.find(open + ">") != std::string::npos ? xml.find(open + ">") : xml.find(open + " ");
            ASSERT_NE(std::string::npos, at) << field;
            // Skips any attributes to the end of the start tag, then replaces the text up to the
            // next tag, so the element itself stays whole.
            const std::size_t from = xml.find('>', at) + 1;
            xml.replace(from, xml.find('<', from) - from, text);
        }
        // Each document needs its own file name, since all of them are rendered only after this
        // loop.
        documents.push_back(scratch.Write("odd-" + std::to_string(n++) + ".isdoc", xml));
    }
    {
        // The program measures the longest amount of each kind over the lines in C++, xsltproc in XSLT: the same
        // column widths where the longest, with spaces around it, is the last of many lines.
        std::string xml = sample;
        const std::size_t from = xml.find("<InvoiceLine>");
        // 14 is the length of the closing InvoiceLine tag, so the copy holds the complete element.
        const std::string line = xml.substr(from, xml.find("</InvoiceLine>", from) + 14 - from);
        std::string lines;
        for (int i = 0; i < 49; ++i)
        {
            lines += line;
        }
        std::string last = line;
        // 21 is the length of the opening tag, which puts the position on the first character of
        // the amount.
        const std::size_t amount = last.find("<LineExtensionAmount>") + 21;
        last.replace(amount, last.find('<', amount) - amount, " \n -1234567.5 ");
        // The first line gives way to 49 plain copies and the altered one, 50 lines in its place.
        xml.replace(from, line.size(), lines + last);
        documents.push_back(scratch.Write("many-lines.isdoc", xml));
    }
    for (const std::string& document : documents)
    {
        for (const char* xsl : Templates)
        {
            SCOPED_TRACE(document + " / " + xsl);
            const std::string ours = Transform(document, xsl);
            const std::string theirs = Xsltproc(document, xsl);
            ASSERT_FALSE(theirs.empty());
            // The same template on the same library: the pages differ at most in the serialiser's head and line
            // breaks, and in the isolates around values, which xsltproc sets around every one (the program only
            // around those of a right-to-left script, which these documents do not hold).
            auto body = [](std::string page)
            {
                // Drops the head. With no body tag in the page, substr throws and the test fails
                // instead of comparing nothing.
                page = page.substr(page.find("<body>"));
                std::erase(page, '\n');
                for (const std::string_view tag : {"<bdi>", "</bdi>"})
                {
                    // The search resumes at the same position because the erase has moved the
                    // following text there.
                    for (std::size_t at = page.find(tag); at != std::string::npos; at = page.find(tag, at))
                    {
                        page.erase(at, tag.size());
                    }
                }
                return page;
            };
            // Compared as a bool, so a failure prints the trace with document and template, not
            // two whole pages.
            EXPECT_TRUE(body(ours) == body(theirs));
        }
    }
}

TEST(CsReportTemplateTest, EveryDocumentTypeHasItsCzechAndSlovakTitle)
{
    struct Case
    {
        const char* type;
        const char* czech;
        const char* slovak;
    };
    const Case cases[] = {
        {"1", "Faktura – daňový doklad", "Faktúra – daňový doklad"},
        {"2", "Opravný daňový doklad – dobropis", "Opravný daňový doklad – dobropis"},
        {"3", "Opravný daňový doklad – vrubopis", "Opravný daňový doklad – ťarchopis"},
        {"4", "Zálohová faktura", "Zálohová faktúra"},
        {"5", "Daňový doklad k přijaté platbě", "Daňový doklad k prijatej platbe"},
        {"6", "Opravný daňový doklad k přijaté platbě", "Opravný daňový doklad k prijatej platbe"},
    };
    AppTest::ScratchFolder scratch;
    // One document of each namespace.
    const std::string samples[] = {"isdoc-pdf_test001.isdoc", "czreg_invoice.isdoc"};
    for (const std::string& name : samples)
    {
        const std::string original = AppTest::ReadFile(AppTest::SamplePath(name));
        for (const Case& c : cases)
        {
            SCOPED_TRACE(name + " type " + c.type);
            // The same file name serves every case, as both pages are rendered before the next
            // write.
            const std::string path =
                scratch.Write("t.isdoc", Replace(original, "<DocumentType>1</DocumentType>",
                                                 std::string("<DocumentType>") + c.type + "</DocumentType>"));
            // Including the opening tag ties the match to the start of the heading, while further
            // text may follow the title.
            EXPECT_NE(std::string::npos, Transform(path, "Xsl/QvnReport.xsl").find(std::string("<h1>") + c.czech));
            EXPECT_NE(std::string::npos, Transform(path, "XslSk/QvnReport.xsl").find(std::string("<h1>") + c.slovak));
        }
    }
}

TEST(CsReportTemplateTest, DocumentTextIsEscapedNeverMarkup)
{
    AppTest::ScratchFolder scratch;
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    // The markup is escaped in the XML, so the parser hands the template real angle brackets,
    // which must be escaped again on output. The dollar sign, backticks and backslash have no
    // special meaning in HTML text.
    xml = Replace(xml, "<Name>Demoverze</Name>",
                  "<Name>&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror=alert(2)&gt; ${x} `b` \\n</Name>");
    xml = Replace(xml, "<Description>Zboží 1</Description>",
                  "<Description>&lt;/td&gt;&lt;iframe src=\"http://evil\"&gt;</Description>");
    // Once parsed, this value starts with a quote and a closing bracket, which would end an
    // attribute if it were written into one unescaped.
    xml = Replace(xml, "<VariableSymbol>10111</VariableSymbol>", "<VariableSymbol>\"&gt;&lt;b&gt;x</VariableSymbol>");
    const std::string path = scratch.Write("hostile.isdoc", xml);
    for (const char* xsl : Templates)
    {
        SCOPED_TRACE(xsl);
        const std::string page = Transform(path, xsl);
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(std::string::npos, page.find("<script"));
        EXPECT_EQ(std::string::npos, page.find("<img"));
        EXPECT_EQ(std::string::npos, page.find("<iframe"));
        EXPECT_EQ(std::string::npos, page.find("<b>x"));
        // Finding the escaped text shows that the name was rendered, so the absences above do not
        // come from a dropped value.
        EXPECT_NE(std::string::npos, page.find("&lt;script&gt;alert(1)&lt;/script&gt;"));
        EXPECT_NE(std::string::npos, page.find("${x} `b` \\n"));
    }
}

TEST(CsReportTemplateTest, ForeignCurrencyShowsItsCodeRateAndAmount)
{
    AppTest::ScratchFolder scratch;
    std::string xml = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    // The two replacements agree with each other: 265.14 EUR at 25.1 is about 6655 CZK.
    xml = Replace(xml, "<CurrRate>1</CurrRate>",
                  "<ForeignCurrencyCode>EUR</ForeignCurrencyCode><CurrRate>25.1</CurrRate>");
    xml = Replace(xml, "<PayableAmount>6655</PayableAmount>",
                  "<PayableAmount>6655</PayableAmount><PayableAmountCurr>265.14</PayableAmountCurr>");
    const std::string path = scratch.Write("eur.isdoc", xml);
    const std::string page = Transform(path, "Xsl/QvnReport.xsl");
    // The rate line has ordinary spaces, while the amounts below have no-break spaces before the
    // currency code.
    EXPECT_NE(std::string::npos, page.find("1 EUR = 25,1 CZK"));
    EXPECT_NE(std::string::npos, page.find("265,14" + Nbsp + "EUR"));
    EXPECT_NE(std::string::npos, page.find("6" + Nbsp + "655,00" + Nbsp + "CZK"));
}

TEST(CsReportTemplateTest, LongLineTableKeepsEveryLineOnceAndInOrder)
{
    // 250 lines: more than a group of the table holds, so the table is cut into groups of 100, 100 and 50.
    const std::string sample = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    // Everything between the opening and closing InvoiceLines tags is replaced, so the sample's
    // own lines do not add to the 250.
    const std::size_t from = sample.find("<InvoiceLines>") + std::string("<InvoiceLines>").size();
    const std::size_t to = sample.find("</InvoiceLines>");
    const std::size_t lineEnd = sample.find("</InvoiceLine>", from) + std::string("</InvoiceLine>").size();
    ASSERT_LT(lineEnd, to);
    const std::size_t lineStart = sample.find("<InvoiceLine>", from);
    const std::string line = sample.substr(lineStart, lineEnd - lineStart);
    std::string lines;
    for (int i = 1; i <= 250; ++i)
    {
        lines += Replace(line, "<Description>Fakturace zboží", "<Description>line-" + std::to_string(i) + ";");
    }
    AppTest::ScratchFolder scratch;
    const std::string path = scratch.Write("long.isdoc", sample.substr(0, from) + lines + sample.substr(to));

    for (const char* xsl : Templates)
    {
        SCOPED_TRACE(xsl);
        const std::string page = Transform(path, xsl);
        std::size_t at = 0;
        std::vector<std::size_t> found;
        for (int i = 1; i <= 250; ++i)
        {
            const std::string marker = "line-" + std::to_string(i) + ";";
            // Starting just after the previous marker makes a line that appears too early count as
            // missing. The assertion also ensures that found has all 250 entries before it is
            // indexed below.
            const std::size_t next = page.find(marker, at);
            ASSERT_NE(std::string::npos, next) << marker << " missing or out of order";
            EXPECT_EQ(std::string::npos, page.find(marker, next + 1)) << marker << " shown twice";
            found.push_back(next);
            at = next + 1;
        }
        // Three groups, each a table with the same columns; only the first has the head.
        std::vector<std::size_t> groups;
        const std::string groupStart = "<div class=\"g\">";
        for (std::size_t g = page.find(groupStart); g != std::string::npos; g = page.find(groupStart, g + 1))
        {
            groups.push_back(g);
        }
        // Must stop the test on another count, as the next checks index all three groups.
        ASSERT_EQ(3u, groups.size());
        EXPECT_LT(groups[0], found[0]);
        EXPECT_LT(found[99], groups[1]);
        EXPECT_LT(groups[1], found[100]);
        EXPECT_LT(found[199], groups[2]);
        EXPECT_LT(groups[2], found[200]);
        // Cuts off everything before the first group, so column groups and heads of earlier tables
        // are not counted.
        const std::string table = page.substr(groups[0]);
        EXPECT_EQ(std::string::npos, table.find("<thead>", table.find("</thead>")));
        std::size_t columns = 0;
        for (std::size_t c = table.find("<colgroup>"); c != std::string::npos; c = table.find("<colgroup>", c + 1))
        {
            ++columns;
        }
        EXPECT_EQ(3u, columns);
    }
}
