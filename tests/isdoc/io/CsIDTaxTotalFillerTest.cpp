// SPDX-License-Identifier: MIT
#include "IsDocFillerTestSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDLegalMonetaryTotal.h"
#include "isdoc/model/CsIDTaxCategory.h"
#include "isdoc/model/CsIDTaxSubTotal.h"
#include "isdoc/model/CsIDTaxTotal.h"
#include "isdoc/model/CsTaxSubTotals.h"

#include <gtest/gtest.h>

using namespace filler_test;

namespace
{
// Tests reading, writing and validating an invoice's tax total with its subtotals, and its legal
// monetary total. SubTotal builds the input XML for one subtotal, and ReadAndWrite loads a
// fragment into the fixture's invoice and returns the TaxTotal element written from it. The
// fixture is built for one format version and its factory holds the current document, first the
// source and then the output. The validation tests load the amounts first and then set or omit a
// foreign currency code on the same invoice, which decides whether "Curr" amounts are missing or
// unexpected.
std::string SubTotal(const std::string& rate, bool withCurr)
{
    const char* names[] = {"TaxableAmount",
                           "TaxAmount",
                           "TaxInclusiveAmount",
                           "AlreadyClaimedTaxableAmount",
                           "AlreadyClaimedTaxAmount",
                           "AlreadyClaimedTaxInclusiveAmount",
                           "DifferenceTaxableAmount",
                           "DifferenceTaxAmount",
                           "DifferenceTaxInclusiveAmount"};
    std::string text = "<TaxSubTotal>";
    for (const char* name : names)
    {
        if (withCurr)
        {
            text += std::string("<") + name + "Curr>1</" + name + "Curr>";
        }
        // The rate doubles as the value of every amount, so a subtotal can be recognised by any of
        // its numbers. SubTotal("15", false) has nine amounts of 15 and a Percent of 15.
        text += std::string("<") + name + ">" + rate + "</" + name + ">";
    }
    return text + "<TaxCategory><Percent>" + rate + "</Percent><VATApplicable>1</VATApplicable>" +
           "<LocalReverseChargeFlag>true</LocalReverseChargeFlag></TaxCategory></TaxSubTotal>";
}

// Reads the tax total of the fragment through its own selection and writes it into a new document.
CsXmlNodePtr ReadAndWrite(FillerFixture& f, const std::string& fragment)
{
    // Reading, loading, switching to the output and writing must follow in this order, since
    // f.Write() replaces the document that the total is loaded from.
    f.Read(fragment);
    CsTaxTotalPtr total = f.m_hInvoice->GetTaxTotal();
    EXPECT_EQ(1, total->LoadInstance());
    f.Write();
    total->WriteInstance();
    // The path has no prefix because the written elements are in no namespace. The result is null
    // when no TaxTotal was written, so the caller checks it before use.
    return f.m_pFactory->m_hSource->GetDocumentRootElement()->SelectNode("TaxTotal");
}
} // namespace

TEST(CsIDTaxTotalFiller, SubtotalsKeepDocumentOrderAndTheVersionsElementOrder)
{
    // The same input serves every version. It has TaxAmount before TaxInclusiveAmount, the order
    // of 6.0.1, so the 5.x rows show that the output order depends on the version and not on the
    // source.
    const std::string fragment = "<TaxTotal>" + SubTotal("21", false) + SubTotal("15", false) + SubTotal("0", false) +
                                 "<TaxAmount>5</TaxAmount></TaxTotal>";
    struct Case
    {
        const char* name;
        Step step;
        std::string subTotalChildren;
        std::string categoryChildren;
    };
    const std::string tail = "AlreadyClaimedTaxableAmount,AlreadyClaimedTaxAmount,AlreadyClaimedTaxInclusiveAmount,"
                             "DifferenceTaxableAmount,DifferenceTaxAmount,DifferenceTaxInclusiveAmount,TaxCategory";
    // The 5.x rows put TaxInclusiveAmount before TaxAmount, and 6.0.1 the other way round. The
    // input always has all three category children, but VATApplicable is written only from 5.3 on
    // and LocalReverseChargeFlag only from 5.3.1 on.
    const Case cases[] = {
        {"5.2", Step::V52, "TaxableAmount,TaxInclusiveAmount,TaxAmount," + tail, "Percent"},
        {"5.3", Step::V53, "TaxableAmount,TaxInclusiveAmount,TaxAmount," + tail, "Percent,VATApplicable"},
        {"5.3.1", Step::V531, "TaxableAmount,TaxInclusiveAmount,TaxAmount," + tail,
         "Percent,VATApplicable,LocalReverseChargeFlag"},
        {"6.0.1", Step::V601, "TaxableAmount,TaxAmount,TaxInclusiveAmount," + tail,
         "Percent,VATApplicable,LocalReverseChargeFlag"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FillerFixture f(c.step);
        CsXmlNodePtr total = ReadAndWrite(f, fragment);
        ASSERT_TRUE(total.Ptr());
        EXPECT_EQ(3, f.m_hInvoice->GetTaxTotal()->GetSubTotals()->GetCount());
        // The subtotals come before the total's own TaxAmount, in the written element as in the
        // source.
        EXPECT_EQ("TaxSubTotal,TaxSubTotal,TaxSubTotal,TaxAmount", ChildNames(total));
        // SelectNode returns a single node, so the child order is checked on one subtotal of the
        // three.
        EXPECT_EQ(c.subTotalChildren, ChildNames(total->SelectNode("TaxSubTotal")));
        EXPECT_EQ(c.categoryChildren, ChildNames(total->SelectNode("TaxSubTotal/TaxCategory")));
        // XPath positions start at 1: with rates 21, 15 and 0 the second subtotal is the one with
        // 15.
        EXPECT_EQ("15", TextAt(total, "TaxSubTotal[2]/TaxCategory/Percent"));
    }
}

TEST(CsIDTaxTotalFiller, ForeignCurrencyWithoutCurrElementsReportsEveryAmountOfEverySubtotal)
{
    FillerFixture f(Step::V601);
    f.Read("<TaxTotal>" + SubTotal("21", false) + SubTotal("15", false) + "<TaxAmount>5</TaxAmount></TaxTotal>");
    f.m_hInvoice->GetTaxTotal()->LoadInstance();
    // The code is set after loading. The loaded amounts stay as they are, and only what validation
    // expects of them changes.
    f.m_hInvoice->SetForeignCurrencyCode("EUR");
    CsIsDocValidationErrors errors;
    EXPECT_EQ(0, f.m_hInvoice->GetTaxTotal()->Validate("//Invoice", &errors));
    // One error for the total's own TaxAmount and nine for each of the two subtotals: 1 + 2 * 9 =
    // 19. The last index is therefore 18, the ninth amount of the second subtotal.
    ASSERT_EQ(19, errors.GetSize());
    EXPECT_STREQ("//Invoice/TaxTotal/TaxAmountCurr", errors[0].m_strMessage.GetString());
    // The index in the message counts from 0, unlike an XPath position, so TaxSubTotals[1] is the
    // second subtotal. TaxInclusiveAmount is reported before TaxAmount, although 6.0.1 writes them
    // in the opposite order.
    EXPECT_STREQ("//Invoice/TaxTotal/TaxSubTotals[0]/TaxSubTotal/TaxableAmountCurr",
                 errors[1].m_strMessage.GetString());
    EXPECT_STREQ("//Invoice/TaxTotal/TaxSubTotals[0]/TaxSubTotal/TaxInclusiveAmountCurr",
                 errors[2].m_strMessage.GetString());
    EXPECT_STREQ("//Invoice/TaxTotal/TaxSubTotals[1]/TaxSubTotal/DifferenceTaxInclusiveAmountCurr",
                 errors[18].m_strMessage.GetString());
    for (int i = 0; i < errors.GetSize(); ++i)
    {
        EXPECT_EQ(BusinessValidationCodes::ForeignAmountMissing, errors[i].m_eValidationCode);
    }
}

TEST(CsIDLegalMonetaryTotalFiller, CurrFollowsTheLocalAmountAndAbsentOptionalAmountStaysAbsent)
{
    FillerFixture f(Step::V601);
    // Eight amounts are given and only TaxExclusiveAmount has a "Curr" partner.
    // PayableRoundingAmount is the one left out, and both the written element and the validation
    // below depend on that.
    f.Read("<LegalMonetaryTotal><TaxExclusiveAmount>100</TaxExclusiveAmount><TaxExclusiveAmountCurr>4"
           "</TaxExclusiveAmountCurr><TaxInclusiveAmount>121</TaxInclusiveAmount>"
           "<AlreadyClaimedTaxExclusiveAmount>0</AlreadyClaimedTaxExclusiveAmount>"
           "<AlreadyClaimedTaxInclusiveAmount>0</AlreadyClaimedTaxInclusiveAmount>"
           "<DifferenceTaxExclusiveAmount>100</DifferenceTaxExclusiveAmount>"
           "<DifferenceTaxInclusiveAmount>121</DifferenceTaxInclusiveAmount>"
           "<PaidDepositsAmount>0</PaidDepositsAmount><PayableAmount>121</PayableAmount></LegalMonetaryTotal>");
    CsLegalMonetaryTotalPtr total = f.m_hInvoice->GetLegalMonetaryTotal();
    EXPECT_EQ(1, total->LoadInstance());
    // The amount object exists even when its element is absent, so absence shows in IsFilled() and
    // not in a null pointer.
    EXPECT_EQ(0, total->GetPayableRoundingAmount()->IsFilled());
    f.Write();
    total->WriteInstance();
    CsXmlNodePtr written = f.m_pFactory->m_hSource->GetDocumentRootElement()->SelectNode("LegalMonetaryTotal");
    EXPECT_EQ("TaxExclusiveAmount,TaxExclusiveAmountCurr,TaxInclusiveAmount,AlreadyClaimedTaxExclusiveAmount,"
              "AlreadyClaimedTaxInclusiveAmount,DifferenceTaxExclusiveAmount,DifferenceTaxInclusiveAmount,"
              "PaidDepositsAmount,PayableAmount",
              ChildNames(written));

    // Without a foreign currency only the one "Curr" element is reported; with one, the eight others.
    CsIsDocValidationErrors local;
    EXPECT_EQ(0, total->Validate("//Invoice", &local));
    ASSERT_EQ(1, local.GetSize());
    EXPECT_STREQ("//Invoice/LegalMonetaryTotal/TaxExclusiveAmountCurr", local[0].m_strMessage.GetString());
    EXPECT_EQ(BusinessValidationCodes::ForeignAmountUnexpected, local[0].m_eValidationCode);
    f.m_hInvoice->SetForeignCurrencyCode("EUR");
    // A separate list, so that the size and the indices cover this second call alone.
    CsIsDocValidationErrors foreign;
    EXPECT_EQ(0, total->Validate("//Invoice", &foreign));
    // Of the eight amounts read, one already has its "Curr" element, which leaves 8 - 1 = 7. The
    // absent PayableRoundingAmount is not reported, and PayableAmountCurr comes last at index 6.
    ASSERT_EQ(7, foreign.GetSize());
    EXPECT_STREQ("//Invoice/LegalMonetaryTotal/TaxInclusiveAmountCurr", foreign[0].m_strMessage.GetString());
    EXPECT_STREQ("//Invoice/LegalMonetaryTotal/PayableAmountCurr", foreign[6].m_strMessage.GetString());
}
