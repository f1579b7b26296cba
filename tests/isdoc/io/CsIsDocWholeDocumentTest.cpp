// SPDX-License-Identifier: MIT
// Whole documents: every real sample and generated documents of each type and version are read into the
// model, written back as their version, validated against that version's schema and read back equal.
#include "IoTestSupport.h"
#include "IsDocGeneratedInvoice.h"
#include "IsDocModelCompare.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/model/CsInvoiceLines.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "xml/CsXmlDoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

namespace
{
// What the generated model holds and a version's documents cannot carry: the issuing system came with 5.2,
// the VAT-applicable flags with 5.3.
const std::string kNoVatFlags = "Invoice/VATApplicable: 1 | 0\n"
                                "Invoice/InvoiceLines[0]/ClassifiedTaxCategory/VATApplicable: 1 | 0\n"
                                "Invoice/InvoiceLines[1]/ClassifiedTaxCategory/VATApplicable: 1 | 0\n"
                                "Invoice/InvoiceLines[2]/ClassifiedTaxCategory/VATApplicable: 1 | 0\n"
                                "Invoice/TaxTotal[0]/TaxCategory/VATApplicable: 1 | 0\n";
const struct
{
    const char* version;
    std::string notCarried;
} kVersions[] = {
    {"5.1", "Invoice/IssuingSystem: Velmora | \n" + kNoVatFlags},
    {"5.2", kNoVatFlags},
    {"5.2.1", kNoVatFlags},
    {"5.2.2", kNoVatFlags},
    {"5.2.3", kNoVatFlags},
    {"5.3", ""},
    {"5.3.1", ""},
    {"6.0.1", ""},
    {"6.0.2", ""},
};

CsIsDocFillFactoryPtr FactoryOf(const std::string& version)
{
    return generated_invoice::FactoryOf(version);
}

// The invoice written through its own factory (see generated_invoice::WriteXml).
std::string WriteBack(CsIsDocInvoiceBase* invoice, int& saved)
{
    EXPECT_NE(nullptr, CsIsDocInvoiceFactory::FromFactory(invoice->GetFillerFactory()));
    const std::string xml = generated_invoice::WriteXml(invoice, saved);
    EXPECT_NE(std::string::npos, xml.find("<Invoice"));
    return xml;
}

struct RoundTrip
{
    int saved = 0;
    ISDOCRecognizedPackage reread;
    std::string differences;
    std::string xml;
};

// Writes the invoice, loads the written file completely (schema check included) and compares the models.
RoundTrip WriteAndReadBack(CsIsDocInvoiceBase* invoice, const IoTest::ScratchFolder& folder)
{
    RoundTrip result;
    result.xml = WriteBack(invoice, result.saved);
    const std::string path = folder.Write("written.isdoc", result.xml);
    result.reread = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(path));
    for (int i = 0; i < result.reread.m_SchemaErrors.GetCount(); ++i)
    {
        ADD_FAILURE() << "line " << result.reread.m_SchemaErrors[i].GetLineNumber() << ": "
                      << result.reread.m_SchemaErrors[i].GetMessage().GetString();
    }
    CsIsDocInvoicePtr again(result.reread.m_pDocument);
    if (again.Ptr())
    {
        result.differences = model_compare::Differences(invoice, again.Ptr());
    }
    return result;
}

int CountElements(const std::string& xml, const std::string& name)
{
    int count = 0;
    for (std::size_t at = xml.find("<" + name + ">"); at != std::string::npos; at = xml.find("<" + name + ">", at + 1))
    {
        ++count;
    }
    return count;
}
} // namespace

TEST(CsIsDocWholeDocumentTest, EverySampleLoadsWholeWritesBackValidAndReadsBackEqual)
{
    const struct
    {
        const char* file;
    } samples[] = {
        {"acts_as_isdoc_sample_invoice.isdoc"},
        {"czreg_invoice.isdoc"},
        {"dsig-demo_priklad.isdoc"},
        {"dsig-demo_priklad-podepsany.isdoc"},
        {"isdoc-pdf_ABRAGx_ISDOC_FV-1-2021.isdoc"},
        {"isdoc2ubl_example1.isdoc"},
        {"isdoc-pdf_test001.isdoc"},
        {"isdoc4j_minimal-invoice.isdoc"},
        {"node-isdoc-pdf_test000.isdocx"},
    };
    IoTest::ScratchFolder folder;
    for (const auto& sample : samples)
    {
        SCOPED_TRACE(sample.file);
        ISDOCRecognizedPackage package =
            CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(IoTest::SamplePath(sample.file)));
        ASSERT_EQ(1, package.m_bComplete);
        // The document as read (for a package, its main document).
        ASSERT_NE(nullptr, package.m_Detail.m_pXmlDoc.Ptr());
        const std::string source = package.m_Detail.m_pXmlDoc->GetText().GetValue().GetString();
        CsIsDocInvoicePtr invoice(package.m_pDocument);
        ASSERT_NE(nullptr, invoice.Ptr());
        // The whole model is read: header, both parties, every line, the totals.
        EXPECT_EQ(1, invoice->IsFilled());
        EXPECT_FALSE(invoice->GetId().IsEmpty());
        EXPECT_EQ(1, invoice->GetSupplier()->GetAccountingParty()->IsFilled());
        EXPECT_EQ(1, invoice->GetCustomer()->GetAccountingParty()->IsFilled());
        EXPECT_EQ(CountElements(source, "InvoiceLine"), invoice->GetInvoiceLines()->GetCount());
        EXPECT_EQ(1, invoice->GetLegalMonetaryTotal()->IsFilled());
        EXPECT_EQ(1, invoice->GetTaxTotal()->IsFilled());

        const RoundTrip trip = WriteAndReadBack(invoice.Ptr(), folder);
        EXPECT_EQ(1, trip.saved);
        ASSERT_EQ(1, trip.reread.m_bComplete) << trip.xml;
        EXPECT_EQ(package.m_Detail.m_Version.ToString(), trip.reread.m_Detail.m_Version.ToString());
        EXPECT_EQ("", trip.differences);
        // Lists are written whole.
        EXPECT_EQ(CountElements(source, "InvoiceLine"), CountElements(trip.xml, "InvoiceLine"));
        EXPECT_EQ(CountElements(source, "TaxSubTotal"), CountElements(trip.xml, "TaxSubTotal"));
        EXPECT_EQ(CountElements(source, "Payment"), CountElements(trip.xml, "Payment"));
    }
}

TEST(CsIsDocWholeDocumentTest, GeneratedDocumentsOfEveryTypeAndVersionRoundTrip)
{
    IoTest::ScratchFolder folder;
    for (const auto& step : kVersions)
    {
        const std::string version = step.version;
        for (int type = 1; type <= 6; ++type)
        {
            SCOPED_TRACE(version + " type " + std::to_string(type));
            CsIsDocFillFactoryPtr factory = FactoryOf(version);
            ASSERT_NE(nullptr, factory.Ptr());
            CsIsDocInvoicePtr invoice = generated_invoice::NewDocument(type);
            invoice->SetFillerFactory(factory);
            generated_invoice::Fill(invoice.Ptr(), 3);

            CsIsDocValidationErrors errors;
            EXPECT_EQ(1, invoice->Validate("", &errors));
            const RoundTrip trip = WriteAndReadBack(invoice.Ptr(), folder);
            EXPECT_EQ(1, trip.saved);
            ASSERT_EQ(1, trip.reread.m_bComplete) << trip.xml;
            EXPECT_EQ(CString(version), trip.reread.m_Detail.m_Version.ToString());
            EXPECT_EQ(type, trip.reread.m_Detail.m_iDocumentType);
            EXPECT_EQ(step.notCarried, trip.differences);
        }
    }
}

TEST(CsIsDocWholeDocumentTest, ThousandLinesRoundTripInOrder)
{
    IoTest::ScratchFolder folder;
    CsIsDocInvoicePtr invoice = generated_invoice::NewDocument(1);
    invoice->SetFillerFactory(FactoryOf("6.0.2"));
    generated_invoice::Fill(invoice.Ptr(), 1000);
    const RoundTrip trip = WriteAndReadBack(invoice.Ptr(), folder);
    ASSERT_EQ(1, trip.reread.m_bComplete);
    CsIsDocInvoicePtr again(trip.reread.m_pDocument);
    ASSERT_EQ(1000, again->GetInvoiceLines()->GetCount());
    EXPECT_STREQ("1000", again->GetInvoiceLines()->GetAt(999)->GetId().GetString());
    EXPECT_EQ("", trip.differences);
}

TEST(CsIsDocWholeDocumentTest, PaddedNumbersBooleansAndDatesReadAsTheSchemaReadsThem)
{
    // Every number and boolean of a real sample padded with white space, which the schema collapses: the
    // document stays valid and loads the model of the unpadded one ("VATApplicable" true, the document type,
    // the percentages, every amount). Padded dates are read the same way (the XML layer's test), but the schema
    // check of libxml2 refuses them in the ISDOC date types.
    const std::string original = IoTest::ReadFile(IoTest::SamplePath("dsig-demo_priklad.isdoc"));
    const std::regex typed(
        "<(DocumentType|VATApplicable|Percent|VATCalculationMethod|PaymentMeansCode|CurrRate|RefCurrRate|"
        "UnitPrice|UnitPriceTaxInclusive|"
        "InvoicedQuantity|Quantity|[A-Za-z]*Amount(Curr)?)((?: [^>]*)?)>([^<]+)</\\1>");
    const std::string padded = std::regex_replace(original, typed, "<$1$3>\n\t $4 \r\n</$1>");
    ASSERT_NE(original, padded);
    ASSERT_NE(std::string::npos, padded.find("<VATApplicable>\n\t true \r\n</VATApplicable>"));
    ASSERT_NE(std::string::npos, padded.find("<DocumentType>\n\t 1 \r\n</DocumentType>"));

    IoTest::ScratchFolder folder;
    ISDOCRecognizedPackage plain =
        CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(folder.Write("plain.isdoc", original)));
    ISDOCRecognizedPackage read =
        CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(folder.Write("padded.isdoc", padded)));
    for (int i = 0; i < read.m_SchemaErrors.GetCount(); ++i)
    {
        ADD_FAILURE() << "line " << read.m_SchemaErrors[i].GetLineNumber() << ": "
                      << read.m_SchemaErrors[i].GetMessage().GetString();
    }
    ASSERT_EQ(1, plain.m_bComplete);
    ASSERT_EQ(1, read.m_bComplete);
    EXPECT_EQ(1, read.m_Detail.m_iDocumentType);
    CsIsDocInvoicePtr expected(plain.m_pDocument);
    CsIsDocInvoicePtr got(read.m_pDocument);
    EXPECT_EQ(1, got->IsVATApplicable());
    EXPECT_EQ("", model_compare::Differences(expected.Ptr(), got.Ptr()));
}

namespace
{
// The value's text as a CDATA section holds it: the predefined entities written as their characters. Empty for a value
// with character references, which stays as it is.
std::string CdataText(const std::string& value)
{
    if (value.find("&#") != std::string::npos)
    {
        return std::string();
    }
    std::string text = value;
    IoTest::ReplaceAll(text, "&lt;", "<");
    IoTest::ReplaceAll(text, "&gt;", ">");
    IoTest::ReplaceAll(text, "&quot;", "\"");
    IoTest::ReplaceAll(text, "&apos;", "'");
    IoTest::ReplaceAll(text, "&amp;", "&");
    return text;
}

// Where a value may be cut in two: the middle, moved before a character or a reference it would fall into.
std::size_t Middle(const std::string& value)
{
    std::size_t at = value.size() / 2;
    while (at > 0 && (static_cast<unsigned char>(value[at]) & 0xC0) == 0x80)
    {
        --at;
    }
    const std::size_t amp = value.rfind('&', at);
    if (amp != std::string::npos && value.find(';', amp) >= at)
    {
        at = amp;
    }
    return at;
}

// Every leaf value of the text written in the form: write(value) gives the element's new content.
std::string EveryValueWritten(const std::string& text, const std::function<std::string(const std::string&)>& write)
{
    static const std::regex leaf("<([A-Za-z]+)((?: [^>]*)?)>([^<]+)</\\1>");
    std::string out;
    std::sregex_iterator it(text.begin(), text.end(), leaf);
    std::size_t copied = 0;
    for (; it != std::sregex_iterator(); ++it)
    {
        const std::smatch& match = *it;
        const std::size_t value = static_cast<std::size_t>(match.position(3));
        out.append(text, copied, value - copied);
        out += write(match.str(3));
        copied = value + static_cast<std::size_t>(match.length(3));
    }
    out.append(text, copied, std::string::npos);
    return out;
}
} // namespace

// A value is the element's whole text as XML reads it: every value of real invoices written as a CDATA section, cut
// by one, or with a comment or a processing instruction inside or beside it, leaves the document valid and loads the
// model of the plain one, document type and version included.
TEST(CsIsDocWholeDocumentTest, ValuesWrittenWithCdataCommentsOrInstructionsReadAsTheirText)
{
    using Write = std::function<std::string(const std::string&)>;
    const struct
    {
        const char* name;
        Write write;
    } forms[] = {
        {"a CDATA section",
         [](const std::string& v) { return CdataText(v).empty() ? v : "<![CDATA[" + CdataText(v) + "]]>"; }},
        {"text and a CDATA section",
         [](const std::string& v)
         {
             const std::string tail = v.substr(Middle(v));
             return CdataText(tail).empty() ? v : v.substr(0, Middle(v)) + "<![CDATA[" + CdataText(tail) + "]]>";
         }},
        {"a comment after it", [](const std::string& v) { return v + "<!-- poznámka -->"; }},
        {"a comment inside it",
         [](const std::string& v) { return v.substr(0, Middle(v)) + "<!---->" + v.substr(Middle(v)); }},
        {"an instruction before it", [](const std::string& v) { return "<?erp x?>" + v; }},
        {"an instruction inside it",
         [](const std::string& v) { return v.substr(0, Middle(v)) + "<?erp?>" + v.substr(Middle(v)); }},
    };
    IoTest::ScratchFolder folder;
    for (const char* sample : {"acts_as_isdoc_sample_invoice.isdoc", "czreg_invoice.isdoc", "dsig-demo_priklad.isdoc",
                               "isdoc-pdf_ABRAGx_ISDOC_FV-1-2021.isdoc", "isdoc2ubl_example1.isdoc",
                               "isdoc-pdf_test001.isdoc", "isdoc4j_minimal-invoice.isdoc"})
    {
        const std::string original = IoTest::ReadFile(IoTest::SamplePath(sample));
        ISDOCRecognizedPackage plain =
            CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(folder.Write("plain.isdoc", original)));
        ASSERT_EQ(1, plain.m_bComplete) << sample;
        CsIsDocInvoicePtr expected(plain.m_pDocument);
        for (const auto& form : forms)
        {
            SCOPED_TRACE(std::string(sample) + ", every value as " + form.name);
            const std::string written = EveryValueWritten(original, form.write);
            ASSERT_NE(original, written);
            ISDOCRecognizedPackage read =
                CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(folder.Write("written.isdoc", written)));
            for (int i = 0; i < read.m_SchemaErrors.GetCount(); ++i)
            {
                ADD_FAILURE() << "line " << read.m_SchemaErrors[i].GetLineNumber() << ": "
                              << read.m_SchemaErrors[i].GetMessage().GetString();
            }
            ASSERT_EQ(1, read.m_bComplete);
            EXPECT_EQ(plain.m_Detail.m_iDocumentType, read.m_Detail.m_iDocumentType);
            EXPECT_EQ(plain.m_Detail.m_Version.ToString(), read.m_Detail.m_Version.ToString());
            CsIsDocInvoicePtr got(read.m_pDocument);
            EXPECT_EQ("", model_compare::Differences(expected.Ptr(), got.Ptr()));
        }
    }
}
