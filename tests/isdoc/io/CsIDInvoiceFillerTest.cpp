// SPDX-License-Identifier: MIT
#include "IsDocFillerTestSupport.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsInvoiceLines.h"

#include <gtest/gtest.h>

using namespace filler_test;

namespace
{
// Reads whole invoices from XML, writes them into an empty document and compares the result for
// each version, then checks the business rules on invoices built in code. This header holds rows
// from several versions in one text, so that each version has something to leave out. The tests
// join it with a line list, and ReadAndWrite moves the factory from the document read to the new
// one between loading and saving.
const std::string kHeader =
    "<DocumentType>1</DocumentType><ID>FV-1</ID><UUID>0E1F2A3B-4C5D-6E7F-8091-A2B3C4D5E6F7</UUID>"
    "<IssuingSystem>ERP</IssuingSystem><IssueDate>2024-03-05</IssueDate>"
    "<VATApplicable>1</VATApplicable><ElectronicPossibilityAgreementReference>dohoda"
    "</ElectronicPossibilityAgreementReference><Note>pozn.</Note>"
    "<LocalCurrencyCode>CZK</LocalCurrencyCode><CurrRate>1</CurrRate>"
    "<RefCurrRate>1</RefCurrRate>";
// Kept apart from the header, so that a test can put other lines in its place or leave the list
// out.
const std::string kLine = "<InvoiceLines><InvoiceLine><ID>1</ID><LineExtensionAmount>1</LineExtensionAmount>"
                          "<LineExtensionAmountTaxInclusive>1</LineExtensionAmountTaxInclusive>"
                          "<LineExtensionTaxAmount>0</LineExtensionTaxAmount><UnitPrice>1</UnitPrice>"
                          "<UnitPriceTaxInclusive>1</UnitPriceTaxInclusive></InvoiceLine></InvoiceLines>";

// Reads the whole invoice of the fragment, writes it into a new empty document and returns its root.
CsXmlNodePtr ReadAndWrite(FillerFixture& f, const std::string& fragment, int* saveResult = nullptr)
{
    f.Read(fragment);
    // No filler or node is passed here: the invoice works on the document that the fixture's
    // factory holds.
    EXPECT_EQ(1, f.m_hInvoice->LoadInstance());
    CsXmlDocPtr target;
    target->CreateNewDocument();
    // Must come after the load and before the write, or the invoice would be written into the
    // document it was read from. The prefix is cleared at the same point.
    f.m_pFactory->m_hSource = target;
    f.m_pFactory->SetSelectionNamespaceAlias("");
    const int result = f.m_hInvoice->WriteInstance();
    // Callers that do not need the write result leave the pointer null.
    if (saveResult)
    {
        *saveResult = result;
    }
    return target->GetDocumentRootElement();
}
} // namespace

TEST(CsIDInvoiceFiller, HeaderRowsAndVersionAttributeFollowTheVersion)
{
    struct Case
    {
        const char* name;
        Step step;
        std::string version;
        std::string children;
    };
    // The same three rows stand in every version, between Note and the line list.
    const std::string currencies = "LocalCurrencyCode,CurrRate,RefCurrRate";
    // All the rows get the same input: 5.1 drops IssuingSystem, VATApplicable and the agreement
    // reference, 5.2 keeps the first of these, and 5.3 and 6.0.1 keep all three.
    const Case cases[] = {
        {"5.1", Step::V51, "5.1", "DocumentType,ID,UUID,IssueDate,Note," + currencies + ",InvoiceLines"},
        {"5.2", Step::V52, "5.2", "DocumentType,ID,UUID,IssuingSystem,IssueDate,Note," + currencies + ",InvoiceLines"},
        {"5.3", Step::V53, "5.3",
         "DocumentType,ID,UUID,IssuingSystem,IssueDate,VATApplicable,ElectronicPossibilityAgreementReference,Note," +
             currencies + ",InvoiceLines"},
        {"6.0.1", Step::V601, "6.0.1",
         "DocumentType,ID,UUID,IssuingSystem,IssueDate,VATApplicable,ElectronicPossibilityAgreementReference,Note," +
             currencies + ",InvoiceLines"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FillerFixture f(c.step);
        CsXmlNodePtr root = ReadAndWrite(f, kHeader + kLine);
        ASSERT_TRUE(root.Ptr());
        EXPECT_EQ(c.version, TextAt(root, "@version"));
        EXPECT_EQ(c.children, ChildNames(root));
        EXPECT_EQ(1, f.m_hInvoice->IsFilled());
    }
}

TEST(CsIDInvoiceFiller, MissingDatesAndFlags)
{
    FillerFixture f(Step::V53);
    // The UUID "x" is no GUID, but reading and writing pass it by; that rule belongs to Validate.
    CsXmlNodePtr root = ReadAndWrite(f, "<ID>1</ID><UUID>x</UUID><LocalCurrencyCode>CZK</LocalCurrencyCode><CurrRate>1"
                                        "</CurrRate><RefCurrRate>1</RefCurrRate>" +
                                            kLine);
    // The issue date is always written (the zero date for a missing one); the tax point date only when set.
    EXPECT_EQ("1899-12-30", TextAt(root, "IssueDate"));
    EXPECT_EQ("<none>", TextAt(root, "TaxPointDate"));
    EXPECT_EQ("false", TextAt(root, "VATApplicable"));
    EXPECT_EQ("", TextAt(root, "ElectronicPossibilityAgreementReference"));
}

TEST(CsIDInvoiceFiller, LinesAreReadInDocumentOrderAndAnEmptyListIsNotWritten)
{
    FillerFixture f(Step::V601);
    int saved = 0;
    CsXmlNodePtr root =
        ReadAndWrite(f,
                     kHeader + "<InvoiceLines><InvoiceLine><ID>a</ID></InvoiceLine><InvoiceLine><ID>b</ID>"
                               "</InvoiceLine></InvoiceLines>",
                     &saved);
    EXPECT_EQ(1, saved);
    ASSERT_EQ(2, f.m_hInvoice->GetInvoiceLines()->GetCount());
    // GetAt counts from 0, so 1 is the second line, "b"; the [1] in the path below counts from 1
    // and means the first, "a".
    EXPECT_STREQ("b", f.m_hInvoice->GetInvoiceLines()->GetAt(1)->GetId().GetString());
    EXPECT_EQ("a", TextAt(root, "InvoiceLines/InvoiceLine[1]/ID"));

    // A second fixture is needed, because the first invoice already holds two lines.
    FillerFixture empty(Step::V601);
    root = ReadAndWrite(empty, kHeader, &saved);
    // Without lines the write returns 0, but the root is still there to be examined.
    EXPECT_EQ(0, saved);
    EXPECT_EQ("<none>", TextAt(root, "InvoiceLines"));
}

TEST(CsIDInvoiceFiller, BusinessRulesReportTheUuidAndAMissingLineList)
{
    struct Case
    {
        const char* name;
        const char* uuid;
        bool withLine;
        // Expected messages in order; an empty list means that the invoice is valid.
        std::vector<std::string> messages;
    };
    // Each failing row breaks one rule only: those with a bad UUID have a line, and the one
    // without lines has a good UUID. The UUID message is the bare "/UUID", while the line list is
    // reported with its full path.
    const Case cases[] = {
        {"valid, 36 characters", "0e1f2a3b-4c5d-6e7f-8091-a2b3c4d5e6f7", true, {}},
        {"valid, 32 digits", "0E1F2A3B4C5D6E7F8091A2B3C4D5E6F7", true, {}},
        {"all zero", "00000000-0000-0000-0000-000000000000", true, {"/UUID"}},
        {"too short", "1234", true, {"/UUID"}},
        {"dashes elsewhere", "0E1F2A3B4-C5D-6E7F-8091-A2B3C4D5E6F7", true, {"/UUID"}},
        {"no lines", "0E1F2A3B4C5D6E7F8091A2B3C4D5E6F7", false, {"//Invoice/InvoiceLines"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FillerFixture f(Step::V601);
        f.m_hInvoice->SetGuid(c.uuid);
        if (c.withLine)
        {
            CsInvoiceLinePtr line;
            f.m_hInvoice->GetInvoiceLines()->Add(line);
        }
        CsIsDocValidationErrors errors;
        EXPECT_EQ(c.messages.empty() ? 1 : 0, f.m_hInvoice->Validate(&errors));
        // Stops on a wrong count, so the loop below does not read past the end of the errors.
        ASSERT_EQ(static_cast<int>(c.messages.size()), errors.GetSize());
        for (std::size_t i = 0; i < c.messages.size(); ++i)
        {
            EXPECT_EQ(c.messages[i], errors[static_cast<int>(i)].m_strMessage.GetString());
        }
    }
}
