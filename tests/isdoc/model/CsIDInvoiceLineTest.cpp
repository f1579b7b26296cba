// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDInvoiceLine.h"

#include "CsDocumentTestSupport.h"
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

#include <gtest/gtest.h>

#include <set>

using model_test::ParentOf;

namespace
{
// Collects the line's seven parts as raw pointers. The set merges equal ones, so a size of 7 shows
// that no two getters hand out the same object. The pointers hold no reference, so the line has to
// outlive the set.
std::set<CsIsDocBase*> PartsOf(CsIDInvoiceLine& line)
{
    return {line.GetClassifiedTaxCategory().Ptr(),
            line.GetLineExtensionAmount().Ptr(),
            line.GetLineExtensionTaxIncl().Ptr(),
            line.GetOrderReference().Ptr(),
            line.GetOriginalDocRef().Ptr(),
            line.GetDeliveryReference().Ptr(),
            line.GetItem().Ptr()};
}

// Gives 0 when Add goes through and the exception's error code when it refuses, so both outcomes
// can be compared in one expression. The exception is caught by pointer, so its code has to be
// read before Delete.
int AddCode(CsBatchesPtr& batches, const CsBatchPtr& batch)
{
    try
    {
        batches->Add(batch);
    }
    catch (CsIsDocUnsupportedOperationException* e)
    {
        const int code = e->m_iErrorCode;
        e->Delete();
        return code;
    }
    return 0;
}
} // namespace

TEST(CsIDInvoiceLineTest, NewLineHoldsSevenOwnParts)
{
    CsInvoiceLinePtr line;
    const std::set<CsIsDocBase*> parts = PartsOf(*line);
    EXPECT_EQ(parts.size(), 7u);
    for (CsIsDocBase* part : parts)
    {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(ParentOf(part), line.Ptr());
    }
    EXPECT_EQ(line->GetItem()->GetBatches()->GetCount(), 0);

    // An empty item handle is ignored: the marks set by SetFilled survive the call.
    line->SetFilled();
    line->SetItem(CsItemPtr(nullptr));
    EXPECT_EQ(line->IsSet(), 1);
    // Writing back the value the line already holds still clears the filled mark, because the
    // setter does not compare old and new.
    line->SetVATNote(line->GetVATNote());
    EXPECT_EQ(line->IsFilled(), 0);

    // A default handle creates a new item, unlike CsItemPtr(nullptr) above, so this one is
    // adopted.
    CsItemPtr item;
    line->SetItem(item);
    EXPECT_EQ(line->GetItem().Ptr(), item.Ptr());
    EXPECT_EQ(ParentOf(item.Ptr()), line.Ptr());
}

TEST(CsIDInvoiceLineTest, CopyOwnsItsPartsAndBatches)
{
    CsInvoiceLinePtr line;
    Decimal price;
    // 1033 is the en-US locale id, so the point in 19.99 is read as the decimal separator.
    ASSERT_TRUE(price.Parse("19.99", 1033));
    line->SetUnitPriceTaxIncl(price);
    line->SetId("1");
    line->GetItem()->SetDescription("Zboží");
    CsBatchPtr batch;
    batch->SetBatchNo("A1");
    line->GetItem()->GetBatches()->Add(batch);

    CsInvoiceLinePtr copy = line.Clone();
    EXPECT_EQ(copy->GetId(), "1");
    EXPECT_EQ(copy->GetUnitPriceTaxIncl().ToString(1033), "19.99");
    for (CsIsDocBase* part : PartsOf(*copy))
    {
        EXPECT_EQ(ParentOf(part), copy.Ptr());
        // No part of the copy may also be a part of the source.
        EXPECT_EQ(PartsOf(*line).count(part), 0u);
    }
    CsBatchesPtr copiedBatches = copy->GetItem()->GetBatches();
    ASSERT_EQ(copiedBatches->GetCount(), 1);
    EXPECT_NE(copiedBatches->GetAt(0).Ptr(), batch.Ptr());
    // A batch names the item as its parent, not the list that holds it.
    EXPECT_EQ(ParentOf(copiedBatches->GetAt(0).Ptr()), copy->GetItem().Ptr());

    copy->GetItem()->SetDescription("Jiné");
    copiedBatches->Add(CsBatchPtr());
    EXPECT_EQ(line->GetItem()->GetDescription(), "Zboží");
    EXPECT_EQ(line->GetItem()->GetBatches()->GetCount(), 1);
    EXPECT_EQ(ParentOf(batch.Ptr()), line->GetItem().Ptr());
}

TEST(CsIDInvoiceLineTest, ItemsAndBatchesAcceptOnlyTheirOwners)
{
    // A list created on its own belongs to no item, so Add refuses with 203 and leaves the list
    // empty. The list fetched from a line's item below takes the same kind of batch.
    CsBatchesPtr orphanBatches;
    EXPECT_EQ(AddCode(orphanBatches, CsBatchPtr()), 203);
    EXPECT_EQ(orphanBatches->GetCount(), 0);

    CsInvoiceLinePtr line;
    CsBatchesPtr batches = line->GetItem()->GetBatches();
    EXPECT_EQ(AddCode(batches, CsBatchPtr()), 0);

    try
    {
        // SetParent is called on the intended parent and receives the child, so here the line's
        // item is offered as parent to a new item.
        line->GetItem()->SetParent(CsItemPtr());
        FAIL() << "an item accepted an item as parent";
    }
    catch (CsIsDocUnsupportedOperationException* e)
    {
        EXPECT_EQ(e->m_iErrorCode, 203);
        e->Delete();
    }
}
