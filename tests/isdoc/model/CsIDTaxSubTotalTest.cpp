// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDTaxSubTotal.h"

#include "CsDocumentTestSupport.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsIDLegalMonetaryTotal.h"
#include "isdoc/model/CsIDTaxTotal.h"
#include "isdoc/model/CsIDTaxedDeposit.h"
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using model_test::ParentOf;

namespace
{
// Checks the tax and total objects of the ISDOC model through their handles: exact decimals, parts
// that belong to their holder, copies that share nothing, and which parent accepts which child.
// The PartsOf overloads list an object's parts as base pointers, and ExpectOwnDistinctParts
// requires them to be distinct, present and linked back to that object. RefusalCode turns the
// outcome of SetParent into a number, so the attach rules can stand in a table. Decimals are
// parsed and printed with the same argument 1033, which keeps the texts comparable.
Decimal Dec(const char* text)
{
    Decimal value;
    EXPECT_TRUE(value.Parse(text, 1033));
    return value;
}

// The pointers are raw and hold no reference, so the list is good only while s keeps these parts.
// A part added here also changes the count of 10 that the callers pass.
std::vector<CsIsDocBase*> PartsOf(CsIDTaxSubTotal& s)
{
    return {s.GetTaxableAmount().Ptr(),        s.GetTaxInclusiveAmount().Ptr(), s.GetTaxAmount().Ptr(),
            s.GetClaimedTaxableAmount().Ptr(), s.GetClaimedTaxAmount().Ptr(),   s.GetClaimedTaxInclAmount().Ptr(),
            s.GetDiffTaxableAmount().Ptr(),    s.GetDiffTaxAmount().Ptr(),      s.GetDiffTaxInclAmount().Ptr(),
            s.GetTaxCategory().Ptr()};
}

// Nine entries, matched by the 9 in the callers.
std::vector<CsIsDocBase*> PartsOf(CsIDLegalMonetaryTotal& t)
{
    return {t.GetTaxExclusiveAmount().Ptr(),
            t.GetTaxInclusiveAmount().Ptr(),
            t.GetClaimedTaxExclusiveAmount().Ptr(),
            t.GetClaimedTaxInclusiveAmount().Ptr(),
            t.GetDiffTaxExclusiveAmount().Ptr(),
            t.GetDiffTaxInxlusiveAmount().Ptr(),
            t.GetPayableRoundingAmount().Ptr(),
            t.GetPaidDepositsAmount().Ptr(),
            t.GetPayableAmount().Ptr()};
}

void ExpectOwnDistinctParts(const std::vector<CsIsDocBase*>& parts, CsIsDocBase* owner, std::size_t count)
{
    // The set folds equal pointers together: ten entries of which two are the same object leave
    // nine, and the check fails.
    EXPECT_EQ(std::set<CsIsDocBase*>(parts.begin(), parts.end()).size(), count);
    for (CsIsDocBase* part : parts)
    {
        // Stops before ParentOf could be given null. ASSERT leaves this helper only, so the
        // calling test goes on.
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(ParentOf(part), owner);
    }
}

// Returns the refusal's error code, or 0 when the parent adopted the child. An exception of
// another type passes through and fails the test.
int RefusalCode(CsIsDocBase& parent, const CsIsDocPtr& child)
{
    try
    {
        parent.SetParent(child);
    }
    catch (CsIsDocUnsupportedOperationException* e)
    {
        // Read before Delete, because the exception object must not be used afterwards.
        const int code = e->m_iErrorCode;
        e->Delete();
        return code;
    }
    return 0;
}
} // namespace

TEST(CsIDTaxSubTotalTest, AmountsHoldDecimalsExactly)
{
    // A default-constructed handle already holds a new object; an empty one has to be made from
    // nullptr, as the setter test does.
    CsAmountPtr amount;
    EXPECT_TRUE(amount->GetLocalAmount().IsZero());
    EXPECT_EQ(amount->GetLocalAmount().GetStatus(), Decimal::valid);
    // Texts that a binary double would round: 0.1 has no exact binary form, and the third is the
    // largest 96-bit integer, 79228162514264337593543950335, shifted by one decimal place.
    const char* values[] = {"0.1", "-12345678901234567.8901", "7922816251426433759354395033.5",
                            "0.0000000000000000000000000001"};
    for (const char* value : values)
    {
        SCOPED_TRACE(value);
        amount->SetLocalAmount(Dec(value));
        amount->SetForeignAmount(Dec(value));
        EXPECT_EQ(amount->GetLocalAmount().ToString(1033), value);
        EXPECT_EQ(amount->GetForeignAmount().ToString(1033), value);
    }
    // This value comes back as given, unlike the two flags of the tax category below.
    amount->SetIsForeignCurrency(7);
    EXPECT_EQ(amount->IsForeignCurrency(), 7);

    CsTaxCategoryPtr category;
    // These setters reduce a nonzero value to 1, so both 7 and -1 read back as 1.
    category->SetVATApplicable(7);
    category->SetLocalReverseChargeFlag(-1);
    EXPECT_EQ(category->IsVATApplicable(), 1);
    EXPECT_EQ(category->IsLocalReverseChargeFlag(), 1);
    CsClassifiedTaxCategoryPtr classified;
    // The calculation method is a number and not a flag, so 2 must survive.
    classified->SetVATCalculationMethod(2);
    classified->SetVATApplicable(0);
    EXPECT_EQ(classified->GetVATCalculationMethod(), 2);
    EXPECT_EQ(classified->IsVATApplicable(), 0);
}

TEST(CsIDTaxSubTotalTest, HoldsItsOwnPartsAndReadoptsThemOnEverySetter)
{
    CsTaxSubTotalPtr subTotal;
    ExpectOwnDistinctParts(PartsOf(*subTotal), subTotal.Ptr(), 10);
    CsLegalMonetaryTotalPtr total;
    ExpectOwnDistinctParts(PartsOf(*total), total.Ptr(), 9);

    subTotal->SetFilled();
    // An empty handle is ignored: the old amount stays and, since nothing changed, the filled mark
    // stays too.
    subTotal->SetTaxAmount(CsAmountPtr(nullptr));
    EXPECT_EQ(subTotal->IsSet(), 1);

    CsAmountPtr amount;
    // A real handle is stored as the same object, not as a copy, and storing it clears the filled
    // mark.
    subTotal->SetTaxAmount(amount);
    EXPECT_EQ(subTotal->GetTaxAmount().Ptr(), amount.Ptr());
    EXPECT_EQ(subTotal->IsFilled(), 0);
    // Still ten distinct parts, so the new amount replaced just one of them and was adopted by the
    // subtotal.
    ExpectOwnDistinctParts(PartsOf(*subTotal), subTotal.Ptr(), 10);

    CsAmountPtr payable;
    // With an argument this getter name acts as a setter: it stores the handle and adopts it,
    // which the form without arguments then shows.
    total->GetPayableAmount(payable);
    EXPECT_EQ(total->GetPayableAmount().Ptr(), payable.Ptr());
    EXPECT_EQ(ParentOf(payable.Ptr()), total.Ptr());
}

TEST(CsIDTaxSubTotalTest, CopiesOwnTheirParts)
{
    CsTaxSubTotalPtr subTotal;
    subTotal->GetTaxableAmount()->SetLocalAmount(Dec("100.10"));
    subTotal->GetTaxCategory()->SetPercent(Dec("21"));
    // Marked after the parts were given values, so that the clone has a filled state to take over.
    subTotal->SetFilled();
    CsTaxSubTotalPtr copy = subTotal.Clone();
    EXPECT_EQ(copy->IsSet(), 1);
    ExpectOwnDistinctParts(PartsOf(*copy), copy.Ptr(), 10);
    // Cloning must not move the source's parts under the copy, so the source is checked again.
    ExpectOwnDistinctParts(PartsOf(*subTotal), subTotal.Ptr(), 10);
    copy->GetTaxableAmount()->SetLocalAmount(Dec("1"));
    copy->GetTaxCategory()->SetPercent(Dec("15"));
    // The value set as 100.10 prints as 100.1. It also shows that writing 1 into the copy did not
    // reach the source.
    EXPECT_EQ(subTotal->GetTaxableAmount()->GetLocalAmount().ToString(1033), "100.1");
    EXPECT_EQ(subTotal->GetTaxCategory()->GetPercent().ToString(1033), "21");

    CsTaxTotalPtr taxTotal;
    // Add makes the tax total the parent of the subtotal itself; the list is not a link in the
    // chain.
    taxTotal->GetSubTotals()->Add(subTotal);
    CsTaxTotalPtr taxCopy = taxTotal.Clone();
    ASSERT_EQ(taxCopy->GetSubTotals()->GetCount(), 1);
    EXPECT_NE(taxCopy->GetSubTotals().Ptr(), taxTotal->GetSubTotals().Ptr());
    // The clone has a list of its own and also its own elements. A shared subtotal could name only
    // one of the two totals as its parent.
    EXPECT_NE(taxCopy->GetSubTotals()->GetAt(0).Ptr(), subTotal.Ptr());
    EXPECT_EQ(ParentOf(taxCopy->GetSubTotals()->GetAt(0).Ptr()), taxCopy.Ptr());
    EXPECT_EQ(ParentOf(taxCopy->GetTaxTotalAmount().Ptr()), taxCopy.Ptr());
    // Makes the lists differ in length, 2 in the copy against 1 in the source, which the last
    // check relies on.
    taxCopy->GetSubTotals()->Add(CsTaxSubTotalPtr());
    EXPECT_EQ(taxTotal->GetSubTotals()->GetCount(), 1);
    EXPECT_EQ(ParentOf(subTotal.Ptr()), taxTotal.Ptr());

    CsLegalMonetaryTotalPtr total;
    total->GetPayableAmount()->SetLocalAmount(Dec("5"));
    CsLegalMonetaryTotalPtr totalCopy = total.Clone();
    ExpectOwnDistinctParts(PartsOf(*totalCopy), totalCopy.Ptr(), 9);
    totalCopy->GetPayableAmount()->SetLocalAmount(Dec("6"));
    EXPECT_EQ(total->GetPayableAmount()->GetLocalAmount().ToString(1033), "5");

    // Copies outlive their sources without naming them.
    total = CsLegalMonetaryTotalPtr(nullptr);
    // Drops the handles to the sources. A part of a copy that still pointed at its source would
    // show up in the checks below.
    taxTotal = CsTaxTotalPtr(nullptr);
    EXPECT_EQ(ParentOf(totalCopy->GetPayableAmount().Ptr()), totalCopy.Ptr());
    EXPECT_EQ(taxCopy->GetSubTotals()->GetCount(), 2);
}

TEST(CsIDTaxSubTotalTest, ClassifiedCategoryCopiesAndAssignsItsReverseCharge)
{
    CsClassifiedTaxCategoryPtr category;
    category->SetPercent(Dec("12"));
    category->GetLocalReverseCharge()->SetCode("4");
    category->GetLocalReverseCharge()->SetQuantity(Dec("2.5"));
    // The reverse charge exists and is adopted from construction, without a setter call.
    EXPECT_EQ(ParentOf(category->GetLocalReverseCharge().Ptr()), category.Ptr());

    CsClassifiedTaxCategoryPtr copy = category.Clone();
    EXPECT_NE(copy->GetLocalReverseCharge().Ptr(), category->GetLocalReverseCharge().Ptr());
    EXPECT_EQ(ParentOf(copy->GetLocalReverseCharge().Ptr()), copy.Ptr());
    EXPECT_EQ(copy->GetLocalReverseCharge()->GetQuantity().ToString(1033), "2.5");
    copy->GetLocalReverseCharge()->SetCode("5");
    EXPECT_EQ(category->GetLocalReverseCharge()->GetCode(), "4");

    CsClassifiedTaxCategoryPtr target;
    // The source was never marked filled, so the mark found after the assignment is the target's
    // own: assignment brings the values over but not that state, whereas Clone does copy it.
    target->SetFilled();
    *target = *category;
    EXPECT_EQ(target->IsSet(), 1);
    EXPECT_EQ(target->GetPercent().ToString(1033), "12");
    // Assignment copies the reverse charge into a separate object, and both categories remain the
    // parent of their own one.
    EXPECT_NE(target->GetLocalReverseCharge().Ptr(), category->GetLocalReverseCharge().Ptr());
    EXPECT_EQ(ParentOf(target->GetLocalReverseCharge().Ptr()), target.Ptr());
    EXPECT_EQ(ParentOf(category->GetLocalReverseCharge().Ptr()), category.Ptr());

    CsTaxCategoryPtr taxCategory;
    taxCategory->SetTaxScheme("VAT");
    CsTaxCategoryPtr other;
    // The same rule for the plain category, followed by a self-assignment that must lose neither
    // the scheme nor the mark.
    other->SetFilled();
    *other = *taxCategory;
    *other = *other;
    EXPECT_EQ(other->GetTaxScheme(), "VAT");
    EXPECT_EQ(other->IsSet(), 1);
}

TEST(CsIDTaxSubTotalTest, AttachRules)
{
    // The cases keep raw parent pointers, so these handles have to live until the loop is done.
    CsTaxSubTotalPtr subTotal;
    CsTaxTotalPtr taxTotal;
    CsInvoiceLinePtr line;
    CsTaxedDepositPtr deposit;
    CsClassifiedTaxCategoryPtr classified;
    struct Case
    {
        const char* name;
        CsIsDocBase* parent;
        CsIsDocPtr child;
        // The expected result of RefusalCode: 0 for adopted, 203 for refused.
        int code;
    };
    // The child's kind decides. A classified category fits under a line or a taxed deposit but not
    // under a subtotal, where the plain tax category belongs.
    const Case cases[] = {
        {"tax category under subtotal", subTotal.Ptr(), CsTaxCategoryPtr(), 0},
        {"tax category under tax total", taxTotal.Ptr(), CsTaxCategoryPtr(), 203},
        {"reverse charge under classified", classified.Ptr(), CsLocalReverseChargePtr(), 0},
        {"reverse charge under line", line.Ptr(), CsLocalReverseChargePtr(), 203},
        {"classified under line", line.Ptr(), CsClassifiedTaxCategoryPtr(), 0},
        {"classified under taxed deposit", deposit.Ptr(), CsClassifiedTaxCategoryPtr(), 0},
        {"classified under subtotal", subTotal.Ptr(), CsClassifiedTaxCategoryPtr(), 203},
        {"amount under anything", classified.Ptr(), CsAmountPtr(), 0},
        {"subtotal under line", line.Ptr(), CsTaxSubTotalPtr(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RefusalCode(*c.parent, c.child), c.code);
        // Each child is new and has no parent yet, so after a refusal its link must still be null.
        EXPECT_EQ(ParentOf(c.child.Ptr()), c.code == 0 ? c.parent : nullptr);
    }
}
