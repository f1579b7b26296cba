// SPDX-License-Identifier: MIT
#include "IsDocFillerTestSupport.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "isdoc/model/CsIDNonTaxedDeposit.h"
#include "isdoc/model/CsIDTaxedDeposit.h"
#include "isdoc/model/CsNonTaxedDeposits.h"
#include "isdoc/model/CsTaxedDeposits.h"

#include <gtest/gtest.h>

using namespace filler_test;

namespace
{
// Reads the pair named Amount/AmountCurr from the root of the fragment into a deposit's amount (an amount
// must hang under a document to reach its filler), writes it back under a fresh root with the order given,
// and returns the written root.
struct AmountRun
{
    // Belongs to a deposit that was added to the fixture's invoice; the caller's fixture is still
    // alive while the tests look at it.
    CsAmountPtr amount;
    CsXmlNodePtr written;
};

// Does by hand what a parent's filler would do: it points the amount's filler at a node and tells
// it the element name, once for reading and once for writing. The name has the inv: prefix for the
// lookup in the fragment and none for the element that is created.
AmountRun ReadAndWrite(FillerFixture& f, const std::string& fragment, int currencyOrder)
{
    CsNonTaxedDepositPtr deposit;
    f.m_hInvoice->GetNonTaxedDeposits()->Add(deposit);
    // The written root stays empty until the second half of the function.
    AmountRun run{deposit->GetAmount(), CsXmlNodePtr()};
    CsXmlNodePtr root = f.Read(fragment);
    CsIsDocFillerPtr filler = run.amount->GetInstanceFiller();
    // The root itself is the current node, because the fragment puts Amount and AmountCurr
    // directly under it, with no deposit element around them.
    FillerFixture::Xml(filler)->SetCurrentNode(root);
    FillerFixture::Xml(filler)->SetTargetName("inv:Amount");
    run.amount->LoadInstance(filler);

    run.written = f.Write();
    CsIsDocFillerPtr writer = run.amount->GetInstanceFiller();
    FillerFixture::Xml(writer)->SetCurrentNode(run.written);
    FillerFixture::Xml(writer)->SetTargetName("Amount");
    // 0 writes the Curr element before the local one and 1 after it. It is set on the writer only,
    // so reading must find the pair in either order.
    FillerFixture::Xml(writer)->SetCurrencyOrder(currencyOrder);
    run.amount->WriteInstance(writer);
    return run;
}
} // namespace

TEST(CsIDAmountFiller, ReadsEverySourceFormAndWritesItBackAsItWas)
{
    struct Case
    {
        const char* name;
        std::string fragment;
        int currencyOrder;
        // 0 only where the local element is missing altogether; a nil element still counts as
        // filled.
        int filled;
        // 1 only when the Curr element holds a value; empty and nil ones leave it 0.
        int flag;
        // Child names of the written root, joined with commas in document order; empty when
        // nothing was written.
        std::string written;
        // The local amount as written, which can differ from the text read: "1234.50" comes back
        // as "1234.5", without its trailing zero.
        std::string localText;
    };
    // Empty and nil Curr elements part ways on writing: with a local amount of 1, the empty one is
    // dropped and gives "Amount", while the nil one is kept and gives "AmountCurr,Amount".
    const Case cases[] = {
        {"local only", "<Amount>1234.50</Amount>", 0, 1, 0, "Amount", "1234.5"},
        {"pair, Curr first", "<AmountCurr>-10.5</AmountCurr><Amount>-250.25</Amount>", 0, 1, 1, "AmountCurr,Amount",
         "-250.25"},
        {"pair, Curr after", "<Amount>3</Amount><AmountCurr>0.12</AmountCurr>", 1, 1, 1, "Amount,AmountCurr", "3"},
        // An optional amount that was absent stays absent instead of coming back as 0.
        {"missing", "<Other>1</Other>", 0, 0, 0, "", ""},
        {"Curr empty", "<AmountCurr/><Amount>1</Amount>", 0, 1, 0, "Amount", "1"},
        // A nil "Curr" element is no foreign amount, and is written back nil.
        {"Curr nil", "<AmountCurr xsi:nil=\"true\"/><Amount>1</Amount>", 0, 1, 0, "AmountCurr,Amount", "1"},
        {"local nil", "<Amount xsi:nil=\"true\"/>", 0, 1, 0, "Amount", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FillerFixture f;
        AmountRun run = ReadAndWrite(f, c.fragment, c.currencyOrder);
        EXPECT_EQ(c.filled, run.amount->IsFilled());
        EXPECT_EQ(c.flag, run.amount->IsForeignCurrency());
        EXPECT_EQ(c.written, ChildNames(run.written));
        // With nothing written there is no Amount element whose text could be compared.
        if (!c.written.empty())
        {
            EXPECT_EQ(c.localText, TextAt(run.written, "Amount"));
        }
    }
}

TEST(CsIDAmountFiller, NilElementsAreWrittenBackNil)
{
    FillerFixture f;
    AmountRun run = ReadAndWrite(f, "<AmountCurr xsi:nil=\"true\"/><Amount xsi:nil=\"true\"/>", 0);
    // Nil is kept as a null decimal, distinct from 0, which is what lets the writer bring back nil
    // rather than a number.
    EXPECT_EQ(Decimal::null, run.amount->GetLocalAmount().GetStatus());
    EXPECT_TRUE(run.written->SelectNode("Amount")->IsNil());
    EXPECT_TRUE(run.written->SelectNode("AmountCurr")->IsNil());
}

TEST(CsIDAmountFiller, CurrRuleComparesTheElementWithTheForeignCurrency)
{
    // An amount is valid when its flag agrees with the document: set if there is a foreign
    // currency, clear if there is none. An unfilled amount passes whatever its flag.
    struct Case
    {
        const char* name;
        const char* foreignCurrency;
        int filled;
        int flag;
        int valid;
        // Compared only in rows that are not valid, so the -1 of the others is just a filler
        // value.
        int code;
    };
    const Case cases[] = {
        {"local document, no Curr", "", 1, 0, 1, -1},
        {"foreign document with Curr", "EUR", 1, 1, 1, -1},
        {"foreign document without Curr", "EUR", 1, 0, 0, BusinessValidationCodes::ForeignAmountMissing},
        {"local document with Curr", "", 1, 1, 0, BusinessValidationCodes::ForeignAmountUnexpected},
        // Not written, so nothing to check.
        {"unfilled amount", "EUR", 0, 0, 1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FillerFixture f;
        f.m_hInvoice->SetForeignCurrencyCode(c.foreignCurrency);
        CsNonTaxedDepositPtr deposit;
        f.m_hInvoice->GetNonTaxedDeposits()->Add(deposit);
        CsAmountPtr amount = deposit->GetAmount();
        // The state is set directly, without reading any XML. SetFilled comes last, so the row's
        // own value stands even for the unfilled amount.
        amount->SetIsForeignCurrency(c.flag);
        amount->SetFilled(c.filled);
        CsIsDocFillerPtr filler = amount->GetInstanceFiller();
        // The error path is built from this name: "//Invoice/TaxTotal", then "/TaxAmount", then
        // "Curr". The deposit's usual element name plays no part.
        FillerFixture::Xml(filler)->SetTargetName("TaxAmount");
        CsIsDocValidationErrors errors;
        EXPECT_EQ(c.valid, filler->Validate("//Invoice/TaxTotal", amount.Ptr(), f.m_hInvoice.Ptr(), &errors));
        // A wrong count ends the test here, before errors[0] is read.
        ASSERT_EQ(c.valid ? 0 : 1, errors.GetSize());
        if (!c.valid)
        {
            EXPECT_STREQ("//Invoice/TaxTotal/TaxAmountCurr", errors[0].m_strMessage.GetString());
            EXPECT_EQ(c.code, errors[0].m_eValidationCode);
            EXPECT_EQ(IsDocTypes::Amount, errors[0].m_eClassType);
        }
    }
}

TEST(CsIDDepositFillers, RoundTripBothListsInElementOrder)
{
    FillerFixture f(Step::V531);
    // The two deposits differ on purpose: the first has a Curr amount and an empty VariableSymbol,
    // the second has local amounts only and a tax category nested inside.
    CsXmlNodePtr root = f.Read("<NonTaxedDeposits><NonTaxedDeposit><ID>Z1</ID><VariableSymbol/>"
                               "<DepositAmountCurr>4</DepositAmountCurr><DepositAmount>100</DepositAmount>"
                               "</NonTaxedDeposit></NonTaxedDeposits>"
                               "<TaxedDeposits><TaxedDeposit><ID>Z2</ID><VariableSymbol>77</VariableSymbol>"
                               "<TaxableDepositAmount>100</TaxableDepositAmount>"
                               "<TaxInclusiveDepositAmount>121</TaxInclusiveDepositAmount>"
                               "<ClassifiedTaxCategory><Percent>21</Percent><VATCalculationMethod>1"
                               "</VATCalculationMethod><VATApplicable>true</VATApplicable></ClassifiedTaxCategory>"
                               "</TaxedDeposit></TaxedDeposits>");
    CsNonTaxedDepositPtr nonTaxed;
    f.m_hInvoice->GetNonTaxedDeposits()->Add(nonTaxed);
    CsIsDocFillerPtr nonTaxedFiller = nonTaxed->GetInstanceFiller();
    // For a deposit the current node is its own element, unlike the bare amount above, whose
    // filler starts at the parent and looks for a name.
    FillerFixture::Xml(nonTaxedFiller)->SetCurrentNode(root->SelectNode("inv:NonTaxedDeposits/inv:NonTaxedDeposit"));
    EXPECT_EQ(1, nonTaxed->LoadInstance(nonTaxedFiller));
    CsTaxedDepositPtr taxed;
    f.m_hInvoice->GetTaxedDeposits()->Add(taxed);
    CsIsDocFillerPtr taxedFiller = taxed->GetInstanceFiller();
    FillerFixture::Xml(taxedFiller)->SetCurrentNode(root->SelectNode("inv:TaxedDeposits/inv:TaxedDeposit"));
    EXPECT_EQ(1, taxed->LoadInstance(taxedFiller));
    EXPECT_STREQ("Z2", taxed->GetId().GetString());
    EXPECT_EQ("121", Text(taxed->GetTaxInclusiveAmount()->GetLocalAmount()));
    EXPECT_EQ(1, taxed->GetClassifiedTaxCategory()->IsVATApplicable());

    // Both writers get the same root, and each adds its own deposit element directly under it; the
    // list elements are not written, as only single deposits are saved here.
    CsXmlNodePtr out = f.Write();
    CsIsDocFillerPtr nonTaxedWriter = nonTaxed->GetInstanceFiller();
    FillerFixture::Xml(nonTaxedWriter)->SetCurrentNode(out);
    nonTaxed->WriteInstance(nonTaxedWriter);
    CsIsDocFillerPtr taxedWriter = taxed->GetInstanceFiller();
    FillerFixture::Xml(taxedWriter)->SetCurrentNode(out);
    taxed->WriteInstance(taxedWriter);
    // The empty VariableSymbol is written again, and the Curr amount stands before the local one.
    EXPECT_EQ("ID,VariableSymbol,DepositAmountCurr,DepositAmount", ChildNames(out->SelectNode("NonTaxedDeposit")));
    // Neither amount had a Curr element when read, so none may appear now.
    EXPECT_EQ("ID,VariableSymbol,TaxableDepositAmount,TaxInclusiveDepositAmount,ClassifiedTaxCategory",
              ChildNames(out->SelectNode("TaxedDeposit")));
    EXPECT_EQ("Percent,VATCalculationMethod,VATApplicable",
              ChildNames(out->SelectNode("TaxedDeposit/ClassifiedTaxCategory")));
}

TEST(CsIDDepositFillers, TaxedDepositChecksBothAmountsInOrder)
{
    FillerFixture f;
    f.m_hInvoice->SetForeignCurrencyCode("EUR");
    CsTaxedDepositPtr deposit;
    f.m_hInvoice->GetTaxedDeposits()->Add(deposit);
    // Both amounts are filled but not marked foreign, which in a document with EUR is an error for
    // each of them.
    deposit->GetAmount()->SetFilled();
    deposit->GetTaxInclusiveAmount()->SetFilled();
    CsIsDocValidationErrors errors;
    // Validation starts at the list, which puts the zero-based index and the element name into the
    // path: "[0]/TaxedDeposit".
    EXPECT_EQ(0, f.m_hInvoice->GetTaxedDeposits()->Validate("//Invoice/TaxedDeposits", f.m_hInvoice.Ptr(), &errors));
    ASSERT_EQ(2, errors.GetSize());
    // The taxable amount is reported before the tax inclusive one, so the order of the checks is
    // fixed here as well.
    EXPECT_STREQ("//Invoice/TaxedDeposits[0]/TaxedDeposit/TaxableDepositAmountCurr",
                 errors[0].m_strMessage.GetString());
    EXPECT_STREQ("//Invoice/TaxedDeposits[0]/TaxedDeposit/TaxInclusiveDepositAmountCurr",
                 errors[1].m_strMessage.GetString());
}
