// SPDX-License-Identifier: MIT
// A wrapped copy: a second, complete invoice with other totals, another bank account, another tax total and
// another original-document reference placed inside the header's or a line's "Extensions" (the shape of a
// signature-wrapping attack). The model is read from the invoice itself only, so each such document loads a
// model equal to the same document without the copy, with the same business-rule verdict.
#include "IoTestSupport.h"
#include "IsDocModelCompare.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "xml/CsXmlDoc.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A signed-example invoice of 6.0.1 with every part the copy changes: header and line extensions,
// original-document references, tax total, legal monetary total and payments to bank accounts.
const char kSample[] = "dsig-demo_priklad.isdoc";

std::string InvoiceElement()
{
    const std::string text = IoTest::ReadFile(IoTest::SamplePath(kSample));
    const std::size_t start = text.find("<Invoice ");
    EXPECT_NE(std::string::npos, start);
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The copy: the same invoice with other values wherever the fault fed the model from it.
std::string CopyOf(std::string invoice)
{
    const struct
    {
        const char* from;
        const char* to;
    } changes[] = {
        {"<ID>FV-111999/2011</ID>", "<ID>FV-666/2011</ID>"},
        {"7B4C5BE0-288C-11D2-8E62-004095452B84", "0A0B0C0D-1111-2222-3333-444455556666"},
        {"<IssueDate>2013-02-28</IssueDate>", "<IssueDate>2013-03-31</IssueDate>"},
        {"<TaxExclusiveAmount>351.40</TaxExclusiveAmount>", "<TaxExclusiveAmount>9351.40</TaxExclusiveAmount>"},
        {"<TaxInclusiveAmount>396.58</TaxInclusiveAmount>", "<TaxInclusiveAmount>9396.58</TaxInclusiveAmount>"},
        {"<PayableAmount>0</PayableAmount>", "<PayableAmount>9045.18</PayableAmount>"},
        {"<PaidAmount>0</PaidAmount>", "<PaidAmount>9045.18</PaidAmount>"},
        {"<TaxAmount>2.51</TaxAmount>", "<TaxAmount>902.51</TaxAmount>"},
        {"<TaxableAmount>107.93</TaxableAmount>", "<TaxableAmount>907.93</TaxableAmount>"},
        {"<ID>1234567890</ID>", "<ID>6660006660</ID>"},
        {"<BankCode>0800</BankCode>", "<BankCode>2010</BankCode>"},
        {"CZ12345678901234567890", "CZ6620100000002800000666"},
        {"<ID>45798465465465</ID>", "<ID>66600066606660</ID>"},
        {"<VariableSymbol>111999</VariableSymbol>", "<VariableSymbol>666</VariableSymbol>"},
        // Keys of their own, so that the schema's key references of the real invoice stay unique.
        {" id=\"", " id=\"copy-"},
        {" ref=\"", " ref=\"copy-"},
    };
    for (const auto& change : changes)
    {
        EXPECT_NE(std::string::npos, invoice.find(change.from)) << change.from;
        IoTest::ReplaceAll(invoice, change.from, change.to);
    }
    return invoice;
}

std::size_t NthFind(const std::string& text, const std::string& what, int n)
{
    std::size_t at = std::string::npos;
    for (int i = 0; i <= n; ++i)
    {
        at = text.find(what, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos)
        {
            break;
        }
    }
    return at;
}

enum class Place
{
    HeaderBefore, // inside the header's own "Extensions", before the totals and payments (schema-valid)
    HeaderAfter,  // an "Extensions" after the payments, the last child of the invoice
    LineAfter,    // inside the first line's own "Extensions", after the line's elements (schema-valid)
    LineBefore,   // an "Extensions" as the first child of the first line
};

// The document with the content put at the place.
std::string WithContent(std::string invoice, Place place, const std::string& content)
{
    const std::string open = "<Extensions>";
    switch (place)
    {
    case Place::HeaderBefore:
        invoice.insert(NthFind(invoice, open, 0) + open.size(), content);
        break;
    case Place::LineAfter:
        invoice.insert(NthFind(invoice, open, 1) + open.size(), content);
        break;
    case Place::HeaderAfter:
        invoice.insert(invoice.rfind("</Invoice>"), "<Extensions>" + content + "</Extensions>");
        break;
    case Place::LineBefore:
    {
        const std::string line = "<InvoiceLine>";
        invoice.insert(invoice.find(line) + line.size(), "<Extensions>" + content + "</Extensions>");
        break;
    }
    }
    return invoice;
}

// The model of the document read by the version's fillers, with the schema check left out, so that copies
// the schema refuses reach the fillers as well.
CsIsDocInvoicePtr ReadModel(const std::string& xml)
{
    CsXmlDocPtr source;
    if (source->Load(CString(xml.c_str()), 1) != 1)
    {
        ADD_FAILURE() << "does not parse";
        return CsIsDocInvoicePtr();
    }
    IsDocDocumentDetail detail;
    CsIsDocDocumentRecognitier::RecognizeDocumentType(source, &detail);
    CsIsDocFillFactoryPtr factory = CsIsDocDocumentRecognitier::GetDocumentFactory(detail);
    CsIsDocInvoiceFactory* invoiceFactory = CsIsDocInvoiceFactory::FromFactory(factory);
    if (!invoiceFactory)
    {
        ADD_FAILURE() << "no factory";
        return CsIsDocInvoicePtr();
    }
    invoiceFactory->SetCurrentSource(source);
    invoiceFactory->SetSelectionNamespaceAlias("inv");
    source->SetSelectionNamespace(invoiceFactory->GetSelectionNamespace());
    CsIsDocDocumentPtr document = CsIsDocDocumentRecognitier::CreateDocument(detail);
    if (!document.Ptr())
    {
        ADD_FAILURE() << "no document";
        return CsIsDocInvoicePtr();
    }
    document->SetFillerFactory(factory);
    document->LoadInstance();
    return CsIsDocInvoicePtr(document);
}

// The business-rule verdict: the result and every failure's code and path.
std::string Verdict(CsIsDocInvoiceBase* invoice)
{
    CsIsDocValidationErrors errors;
    std::string verdict = std::to_string(invoice->Validate(&errors));
    for (int i = 0; i < errors.GetSize(); ++i)
    {
        verdict += "; " + std::to_string(static_cast<int>(errors[i].m_eValidationCode)) + " " +
                   errors[i].m_strMessage.GetString();
    }
    return verdict;
}
} // namespace

TEST(CsIsDocWrappedCopyTest, TheCopyDiffersWhereTheFaultTookItsValues)
{
    const std::string original = InvoiceElement();
    CsIsDocInvoicePtr real = ReadModel(original);
    CsIsDocInvoicePtr copy = ReadModel(CopyOf(original));
    ASSERT_NE(nullptr, real.Ptr());
    ASSERT_NE(nullptr, copy.Ptr());
    const std::string differences = model_compare::Differences(real.Ptr(), copy.Ptr());
    for (const char* part : {"LegalMonetaryTotal/TaxExclusiveAmount", "LegalMonetaryTotal/PayableAmount",
                             "TaxTotal", "PaymentMeans[1]/Details/ID", "PaymentMeans[1]/Details/IBAN",
                             "PaymentMeans/AlternateBankAccounts[0]/ID", "OriginalDocumentReferences[0]/ID"})
    {
        EXPECT_NE(std::string::npos, differences.find(part)) << part << "\n" << differences;
    }
}

TEST(CsIsDocWrappedCopyTest, ACopyInsideExtensionsIsNeverRead)
{
    const std::string original = InvoiceElement();
    const std::string copy = CopyOf(original);
    CsIsDocInvoicePtr expected = ReadModel(original);
    ASSERT_NE(nullptr, expected.Ptr());
    ASSERT_EQ(1, expected->IsFilled());
    const std::string expectedVerdict = Verdict(expected.Ptr());

    const struct
    {
        const char* name;
        Place place;
    } places[] = {
        {"header, before the real elements", Place::HeaderBefore},
        {"header, after the real elements", Place::HeaderAfter},
        {"line, after the line's elements", Place::LineAfter},
        {"line, before the line's elements", Place::LineBefore},
    };
    const struct
    {
        const char* name;
        std::string content;
    } forms[] = {
        // In an element of a foreign namespace, as the schema lets an extension hold it.
        {"wrapped", "<w:Archive xmlns:w=\"urn:example:wrapping\">" + copy + "</w:Archive>"},
        // Directly, the invoice element itself.
        {"bare", copy},
        // Twice, around a foreign element.
        {"twice", copy + "<w:Note xmlns:w=\"urn:example:wrapping\">x</w:Note>" + copy},
    };
    for (const auto& place : places)
    {
        for (const auto& form : forms)
        {
            SCOPED_TRACE(std::string(place.name) + ", " + form.name);
            CsIsDocInvoicePtr read = ReadModel(WithContent(original, place.place, form.content));
            ASSERT_NE(nullptr, read.Ptr());
            EXPECT_EQ("", model_compare::Differences(expected.Ptr(), read.Ptr()));
            EXPECT_EQ(expectedVerdict, Verdict(read.Ptr()));
        }
    }
}

TEST(CsIsDocWrappedCopyTest, ASchemaValidWrappedCopyLoadsCompleteAsTheInvoiceItself)
{
    const std::string original = InvoiceElement();
    const std::string wrapped = "<w:Archive xmlns:w=\"urn:example:wrapping\">" + CopyOf(original) + "</w:Archive>";
    IoTest::ScratchFolder folder;
    ISDOCRecognizedPackage plain =
        CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(folder.Write("plain.isdoc", original)));
    ASSERT_EQ(1, plain.m_bComplete);
    CsIsDocInvoicePtr expected(plain.m_pDocument);
    for (Place place : {Place::HeaderBefore, Place::LineAfter})
    {
        SCOPED_TRACE(place == Place::HeaderBefore ? "header" : "line");
        const std::string path = folder.Write("wrapped.isdoc", WithContent(original, place, wrapped));
        ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(path));
        for (int i = 0; i < package.m_SchemaErrors.GetCount(); ++i)
        {
            ADD_FAILURE() << "line " << package.m_SchemaErrors[i].GetLineNumber() << ": "
                          << package.m_SchemaErrors[i].GetMessage().GetString();
        }
        ASSERT_EQ(1, package.m_bComplete);
        CsIsDocInvoicePtr read(package.m_pDocument);
        EXPECT_EQ("", model_compare::Differences(expected.Ptr(), read.Ptr()));
        EXPECT_EQ(Verdict(expected.Ptr()), Verdict(read.Ptr()));
    }
}
