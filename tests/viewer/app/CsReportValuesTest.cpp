// SPDX-License-Identifier: MIT
// The invoice page shows every value of the document, exactly: for every shared sample and a generated invoice of
// each ISDOC version, through every report template, each amount, quantity, rate, date, identifier, account and note
// of the document is found on the page in the page's own form (amounts from their decimal text with at least two
// decimals, grouped with no-break spaces and with a decimal comma; dates "28. 2. 2013").
#include "../../isdoc/io/IsDocGeneratedInvoice.h"
#include "AppTestSupport.h"
#include "isdoc/io/CsZipHelper.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string DataDir = VELMORA_VIEWER_DATA_DIR;
const std::string Nbsp = "\xC2\xA0";
const std::string Minus = "\xE2\x88\x92";

struct Template
{
    const char* path;
};
const Template Templates[] = {{"Xsl/QvnReport.xsl"},   {"Xsl/ltf/QvnReport.xsl"}, {"XslSk/QvnReport.xsl"},
                              {"XslSk/ltf/QvnReport.xsl"}, {"Xsl/QvnDetail.xsl"}, {"XslSk/QvnDetail.xsl"}};

// Lists the document's values: one line "Parent/Name<TAB>text" per element that holds text, its text with its
// spaces normalised; the user extensions and the signature are not the invoice's values.
const char* const ValueList = R"XSL(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:template match="/">
    <xsl:for-each select="//*[not(*)][normalize-space(.) != ''][not(ancestor::*[local-name() = 'Extensions' or local-name() = 'Signature'])]">
      <xsl:value-of select="concat(local-name(..), '/', local-name(), '&#9;', normalize-space(.), '&#10;')"/>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
)XSL";

enum class Form
{
    Text,
    Amount,   // at least two decimals
    Number,   // quantities and rates: the document's decimals
    Date,
    Detail,   // item identifications and store batches, shown under the line's description
    DetailDate,
    DetailNumber,
    Omitted,  // codes the page shows by their meaning, and data that is not the reader's: listed with the reason
};

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// How the page shows an element, by its parent's and its own local name.
Form FormOf(const std::string& parent, const std::string& name)
{
    static const char* const omitted[] = {
        "DocumentType",          // the page's title
        "PaymentMeansCode",      // the means of payment by name
        "LocalReverseChargeFlag", // "Přenesení daňové povinnosti" by the rate
        "VATApplicable",         // the title and the note of a supplier who is no VAT payer
        "VATCalculationMethod", "TaxScheme", "BatchOrSerialNumber", // codes of the issuing system's calculation
        "UserID", "CatalogFirmIdentification", // the issuing system's own numbers of the parties
        "DigestMethod", "DigestValue",       // digests of attachments
        "LastValidDateUnbounded",            // "na dobu neurčitou" when true
    };
    for (const char* code : omitted)
    {
        if (name == code)
        {
            return Form::Omitted;
        }
    }
    if (parent == "InvoiceLine" && name == "ID")
    {
        return Form::Omitted; // the line's order number; the lines stand in their order
    }
    if (EndsWith(parent, "ItemIdentification"))
    {
        return Form::Detail;
    }
    if (parent == "StoreBatch")
    {
        return name == "ExpirationDate" ? Form::DetailDate : name == "Quantity" ? Form::DetailNumber : Form::Detail;
    }
    if (name.find("Amount") != std::string::npos || name == "UnitPrice" || name == "UnitPriceTaxInclusive")
    {
        return Form::Amount;
    }
    if (name == "InvoicedQuantity" || name == "LocalReverseChargeQuantity" || name == "Percent" || name == "CurrRate" ||
        name == "RefCurrRate")
    {
        return Form::Number;
    }
    if (EndsWith(name, "Date"))
    {
        return Form::Date;
    }
    return Form::Text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal text in the page's form, worked out on the text: a minus sign, the whole part without leading zeros
// grouped by three with no-break spaces, a decimal comma and the text's decimals, at least minDecimals of them.
// A text that is no decimal number stays as it is.
std::string PageNumber(const std::string& text, std::size_t minDecimals)
{
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
    {
        at = 1;
    }
    const std::string unsignedText = text.substr(at);
    const std::size_t dot = unsignedText.find('.');
    std::string whole = unsignedText.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : unsignedText.substr(dot + 1);
    bool digits = whole.size() + fraction.size() > 0;
    for (const char c : whole + fraction)
    {
        digits = digits && IsDigit(c);
    }
    if (!digits)
    {
        return text;
    }
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.empty() ? 0 : whole.size() - 1));
    if (whole.empty())
    {
        whole = "0";
    }
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i)
    {
        if (i > 0 && (whole.size() - i) % 3 == 0)
        {
            grouped += Nbsp;
        }
        grouped += whole[i];
    }
    if (fraction.size() < minDecimals)
    {
        fraction.append(minDecimals - fraction.size(), '0');
    }
    return (negative ? Minus : "") + grouped + (fraction.empty() ? "" : "," + fraction);
}

// "2013-02-28" as "28. 2. 2013"; other texts as they are.
std::string PageDate(const std::string& text)
{
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
    {
        return text;
    }
    const auto part = [&](std::size_t from) { return std::to_string(std::stoi(text.substr(from, 2))); };
    return part(8) + "." + Nbsp + part(5) + "." + Nbsp + text.substr(0, 4);
}

// The page's body as its reader sees the text: no markup, the entities of the HTML output resolved, every run of
// spaces and line breaks one space (a no-break space stays).
std::string PageText(const std::string& page)
{
    std::string text;
    const std::size_t body = page.find("<body");
    bool inTag = false;
    for (std::size_t i = body == std::string::npos ? 0 : body; i < page.size(); ++i)
    {
        const char c = page[i];
        if (inTag)
        {
            inTag = c != '>';
            if (!inTag)
            {
                text += ' '; // cells and rows part their texts on screen
            }
            continue;
        }
        if (c == '<')
        {
            inTag = true;
            continue;
        }
        text += c;
    }
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", "\xC2\xA0"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
    {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
        {
            text.replace(at, std::string(entity).size(), character);
        }
    }
    std::string spaced;
    for (const char c : text)
    {
        const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (!space || (!spaced.empty() && spaced.back() != ' '))
        {
            spaced += space ? ' ' : c;
        }
    }
    return spaced;
}

// Whether the page text holds the number as a whole: not as a piece of a longer one (1,25 in 1,255 or 11,25).
bool HasNumber(const std::string& text, const std::string& number)
{
    for (std::size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1))
    {
        const std::size_t end = at + number.size();
        const bool before = at > 0 && (IsDigit(text[at - 1]) || text[at - 1] == ',');
        const bool signedBefore = IsDigit(number[0]) && at >= Minus.size() &&
                                  text.compare(at - Minus.size(), Minus.size(), Minus) == 0;
        const bool after = end < text.size() && (IsDigit(text[end]) || (text[end] == ',' && end + 1 < text.size() &&
                                                                         IsDigit(text[end + 1])));
        const bool groupedOn = end + 2 < text.size() && text.compare(end, 2, Nbsp) == 0 && IsDigit(text[end + 2]);
        const bool groupedBefore = at >= 3 && text.compare(at - 2, 2, Nbsp) == 0 && IsDigit(text[at - 3]);
        if (!before && !signedBefore && !after && !groupedOn && !groupedBefore)
        {
            return true;
        }
    }
    return false;
}

// Whether a decimal text is zero: the page leaves out the rows of deposits, claims and rounding that are zero.
bool IsZero(const std::string& text)
{
    return text.find_first_not_of("0.+-") == std::string::npos;
}

bool ZeroMayBeLeftOut(const std::string& name)
{
    return name.rfind("AlreadyClaimed", 0) == 0 || name.rfind("PaidDepositsAmount", 0) == 0 ||
           name.rfind("PayableRoundingAmount", 0) == 0;
}

struct Document
{
    std::string name;
    std::string path;
};

std::string Transform(const std::string& xmlPath, const std::string& xslPath)
{
    return AppTest::ReportPage(xmlPath, xslPath);
}

// Every shared sample that is an invoice (the package's main document too), and the generated invoice written by
// each version's factory.
std::vector<Document> Documents(const AppTest::ScratchFolder& scratch)
{
    std::vector<Document> documents;
    for (const std::string& sample : AppTest::SampleFiles())
    {
        documents.push_back({sample.substr(sample.rfind('/') + 1), sample});
    }
    const std::string package = AppTest::SamplePath("node-isdoc-pdf_test000.isdocx");
    const std::size_t samples = documents.size();
    for (const CString& entry : CsZipHelper::ListZipEntries(CString(package)))
    {
        const std::string name = entry.GetString();
        if (EndsWith(name, ".isdoc") && name.find('/') == std::string::npos)
        {
            const std::string target = scratch.Path() + "/package-" + name;
            if (CsZipHelper::UnzipEntryByNameToFile(CString(package), entry, CString(target), TRUE))
            {
                documents.push_back({"node-isdoc-pdf_test000.isdocx:" + name, target});
            }
        }
    }
    EXPECT_EQ(samples + 1, documents.size()) << "the package's main document";
    for (const char* version : {"5.1", "5.2", "5.2.1", "5.2.2", "5.2.3", "5.3", "5.3.1", "6.0.1", "6.0.2"})
    {
        CsIsDocInvoicePtr invoice = generated_invoice::NewDocument(1);
        invoice->SetFillerFactory(generated_invoice::FactoryOf(version));
        generated_invoice::Fill(invoice.Ptr(), 3);
        int saved = 0;
        const std::string xml = generated_invoice::WriteXml(invoice.Ptr(), saved);
        EXPECT_EQ(1, saved) << version;
        documents.push_back({std::string("generated ") + version,
                             scratch.Write(std::string("generated-") + version + ".isdoc", xml)});
    }
    return documents;
}
} // namespace

TEST(CsReportValuesTest, PageFormOfNumbersAndDates)
{
    // The expectations of the test below, checked on their own.
    EXPECT_EQ("1,255", PageNumber("1.255", 2));
    EXPECT_EQ("0,21837", PageNumber(".21837", 2));
    EXPECT_EQ("25,10", PageNumber("25.10", 0));
    EXPECT_EQ("1" + Nbsp + "000", PageNumber("1000", 0));
    EXPECT_EQ(Minus + "2,51", PageNumber("-2.51", 2));
    EXPECT_EQ("12" + Nbsp + "345" + Nbsp + "678,90", PageNumber("+0012345678.9", 2));
    EXPECT_EQ("0,00", PageNumber("0", 2));
    EXPECT_EQ("1e3", PageNumber("1e3", 2));
    EXPECT_EQ("28." + Nbsp + "2." + Nbsp + "2013", PageDate("2013-02-28"));
    EXPECT_TRUE(HasNumber("DPH 1,255 celkem", "1,255"));
    EXPECT_FALSE(HasNumber("DPH 1,255 celkem", "1,25"));
    EXPECT_FALSE(HasNumber("11,25", "1,25"));
    EXPECT_FALSE(HasNumber("1" + Nbsp + "000,00", "000,00"));
    EXPECT_FALSE(HasNumber(Minus + "2,51", "2,51"));
}

TEST(CsReportValuesTest, EveryValueOfEveryDocumentShowsOnEveryTemplate)
{
    AppTest::ScratchFolder scratch;
    const std::string valueList = scratch.Write("values.xsl", ValueList);
    for (const Document& document : Documents(scratch))
    {
        const std::string xml = AppTest::ReadFile(document.path);
        if (xml.find("CommonDocument") != std::string::npos || xml.find("http://isdoc.cz/namespace/") == std::string::npos)
        {
            continue; // no invoice, or no ISDOC namespace: the program does not show it
        }
        // Without a foreign currency the rates are 1 by the standard's rule and the page does not show them.
        const bool foreign = xml.find("ForeignCurrencyCode>") != std::string::npos;
        std::vector<std::pair<std::string, std::string>> values; // "Parent/Name", text
        std::istringstream lines(Transform(document.path, valueList));
        for (std::string line; std::getline(lines, line);)
        {
            const std::size_t tab = line.find('\t');
            if (tab != std::string::npos)
            {
                values.emplace_back(line.substr(0, tab), line.substr(tab + 1));
            }
        }
        ASSERT_GT(values.size(), 20u) << document.name;
        for (const Template& xsl : Templates)
        {
            SCOPED_TRACE(document.name + " / " + xsl.path);
            const std::string page = PageText(Transform(document.path, DataDir + "/" + xsl.path));
            ASSERT_FALSE(page.empty());
            for (const auto& [path, text] : values)
            {
                const std::string parent = path.substr(0, path.find('/'));
                const std::string name = path.substr(path.find('/') + 1);
                const Form form = FormOf(parent, name);
                if (form == Form::Omitted || (ZeroMayBeLeftOut(name) && IsZero(text)) ||
                    ((name == "CurrRate" || name == "RefCurrRate") && !foreign))
                {
                    continue;
                }
                switch (form)
                {
                case Form::Amount:
                    EXPECT_TRUE(HasNumber(page, PageNumber(text, 2))) << path << " " << text;
                    break;
                case Form::Number:
                case Form::DetailNumber:
                    EXPECT_TRUE(HasNumber(page, PageNumber(text, 0))) << path << " " << text;
                    break;
                case Form::Date:
                case Form::DetailDate:
                    EXPECT_NE(std::string::npos, page.find(PageDate(text))) << path << " " << text;
                    break;
                default:
                    EXPECT_NE(std::string::npos, page.find(text)) << path << " " << text;
                    break;
                }
            }
        }
    }
}

TEST(CsReportValuesTest, TotalsOfTheStandardsExampleAddUpInTheDocumentsOrder)
{
    // 396,58 with VAT, 368,97 already claimed on taxed deposits, 27,61 the difference (25,10 + VAT 2,51), rounded by
    // −2,51 and less the paid deposit of −25,10: 0,00 to pay. In euros beside them.
    const std::string page =
        PageText(Transform(AppTest::SamplePath("isdoc2ubl_example1.isdoc"), DataDir + "/Xsl/QvnReport.xsl"));
    const std::string rows[] = {
        "Celkem bez DPH 351,40 CZK 14,00 EUR",
        "Celkem s DPH 396,58 CZK 15,80 EUR",
        "Uplatněno na zálohách bez DPH 326,30 CZK 13,00 EUR",
        "Uplatněno na zálohách s DPH 368,97 CZK 14,70 EUR",
        "Rozdíl bez DPH 25,10 CZK 1,00 EUR",
        "DPH celkem 2,51 CZK 0,10 EUR",
        "Rozdíl s DPH 27,61 CZK 1,10 EUR",
        "Zaokrouhlení " + Minus + "2,51 CZK " + Minus + "0,10 EUR",
        "Odpočet záloh " + Minus + "25,10 CZK " + Minus + "1,00 EUR",
        "K úhradě 0,00 CZK 0,00 EUR",
    };
    std::size_t at = page.find("Celkem bez DPH");
    for (std::string row : rows)
    {
        for (std::size_t space = row.find(" CZK"); space != std::string::npos; space = row.find(" CZK", space + 1))
        {
            row.replace(space, 1, Nbsp);
        }
        for (std::size_t space = row.find(" EUR"); space != std::string::npos; space = row.find(" EUR", space + 1))
        {
            row.replace(space, 1, Nbsp);
        }
        const std::size_t next = page.find(row, at);
        EXPECT_NE(std::string::npos, next) << row << " missing or out of order";
        at = next == std::string::npos ? at : next;
    }
    // Each instalment with its due date, each alternate account.
    for (const std::string& shown :
         {"Datum splatnosti 13." + Nbsp + "3." + Nbsp + "2013", "Datum splatnosti 30." + Nbsp + "6." + Nbsp + "2013",
          std::string("Doklad PP-455123/2011"), std::string("Číslo účtu 45798465465465/0100"),
          std::string("Číslo účtu 98654623265464/0300"), std::string("BIC CEKOCZPP")})
    {
        EXPECT_NE(std::string::npos, page.find(shown)) << shown;
    }
}

TEST(CsReportValuesTest, NumbersBeyondADoubleAndOddTextsShowAsWritten)
{
    // A unit price of the line table, each time another text: the template's formatter against the form above.
    const struct
    {
        const char* text;
        std::string shown;
    } cases[] = {
        {"1234567.891", "1" + Nbsp + "234" + Nbsp + "567,891"},
        {"-0012345678.5", Minus + "12" + Nbsp + "345" + Nbsp + "678,50"},
        {"123456789012345678901.123456789",
         "123" + Nbsp + "456" + Nbsp + "789" + Nbsp + "012" + Nbsp + "345" + Nbsp + "678" + Nbsp + "901,123456789"},
        {".5", "0,50"},
        {"1.255", "1,255"},
        {"0.21837", "0,21837"},
        {"99999999999.9999", "99" + Nbsp + "999" + Nbsp + "999" + Nbsp + "999,9999"},
        {"123456789012.345", "123" + Nbsp + "456" + Nbsp + "789" + Nbsp + "012,345"},
        {"-1234.5", Minus + "1" + Nbsp + "234,50"},
        {"-0.00", Minus + "0,00"},
        {"-0.5", Minus + "0,50"},
        {"2.10", "2,10"},
        {"+7", "7,00"},
        {"000", "0,00"},
        {"1e3", "1e3"},
        {"12.3.4", "12.3.4"},
    };
    AppTest::ScratchFolder scratch;
    const std::string sample = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    const std::string price = "<UnitPrice>100</UnitPrice>";
    ASSERT_NE(std::string::npos, sample.find(price));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string xml = sample;
        xml.replace(xml.find(price), price.size(), std::string("<UnitPrice>") + c.text + "</UnitPrice>");
        const std::string page = PageText(Transform(scratch.Write("odd.isdoc", xml), DataDir + "/Xsl/QvnReport.xsl"));
        EXPECT_EQ(c.shown, PageNumber(c.text, 2));
        EXPECT_TRUE(HasNumber(page, c.shown));
    }
}
