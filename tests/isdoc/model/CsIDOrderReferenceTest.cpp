// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDOrderReference.h"

#include "CsDocumentTestSupport.h"
#include "isdoc/model/CsIDDeliveryReferenceEx.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsIDOrderReferenceEx.h"
#include "isdoc/model/CsIDOriginalDocRefEx.h"
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

#include <gtest/gtest.h>

using model_test::ParentOf;

TEST(CsIDOrderReferenceTest, LineReferencePointsThroughTheInheritedId)
{
    CsOrderReferenceExPtr reference;
    reference->SetFilled();
    // SetRef and GetId work on the same number: the 5 stored here comes back from both getters,
    // and storing it clears the filled mark.
    reference->SetRef(5);
    EXPECT_EQ(reference->GetRef(), 5);
    EXPECT_EQ(reference->GetId(), 5);
    EXPECT_EQ(reference->IsFilled(), 0);
}

TEST(CsIDOrderReferenceTest, CopiesKeepOrDropTheirLinkAsEachKindSays)
{
    CsInvoiceLinePtr line;
    CsOrderReferenceExPtr order = line->GetOrderReference();
    order->SetLineId("3");
    order->SetFilled();
    // Cloning an order reference keeps its parent line and its filled mark. The delivery reference
    // further down does the opposite: its clone carries the id but starts unfilled and without a
    // parent.
    CsOrderReferenceExPtr orderCopy = order.Clone();
    EXPECT_EQ(orderCopy->GetLineId(), "3");
    EXPECT_EQ(orderCopy->IsFilled(), 1);
    EXPECT_EQ(ParentOf(orderCopy.Ptr()), line.Ptr());

    CsDeliveryReferenceExPtr delivery = line->GetDeliveryReference();
    delivery->SetId("DL-1");
    delivery->SetFilled();
    CsDeliveryReferenceExPtr deliveryCopy = delivery.Clone();
    EXPECT_EQ(deliveryCopy->GetId(), "DL-1");
    EXPECT_EQ(deliveryCopy->IsFilled(), 0);
    EXPECT_EQ(ParentOf(deliveryCopy.Ptr()), nullptr);

    // The line copy gone, the copied reference names no line rather than a destroyed one.
    line = CsInvoiceLinePtr(nullptr);
    // The clone was never set into the line, yet its parent link has to be cleared when the line
    // goes. Otherwise ParentOf would return a dangling pointer here.
    order = CsOrderReferenceExPtr(nullptr);
    EXPECT_EQ(ParentOf(orderCopy.Ptr()), nullptr);
}

TEST(CsIDOrderReferenceTest, AssignmentTakesValuesOnly)
{
    CsOrderRefPtr source;
    source->SetSalesOrderId("OBJ-9");
    source->SetId(9);
    CsOrderRefPtr target;
    // The target is marked before the assignment and the source never is, so IsSet still being 1
    // afterwards shows that the marks are not copied along with the values. The self-assignment
    // that follows must not lose the values either.
    target->SetFilled();
    *target = *source;
    *target = *target;
    EXPECT_EQ(target->GetSalesOrderId(), "OBJ-9");
    EXPECT_EQ(target->GetId(), 9);
    EXPECT_EQ(target->IsSet(), 1);

    CsDeliveryRefPtr delivery;
    delivery->SetUniqueId(4);
    CsDeliveryRefPtr deliveryTarget;
    *deliveryTarget = *delivery;
    EXPECT_EQ(deliveryTarget->GetUniqueId(), 4);
}

TEST(CsIDOrderReferenceTest, LineReferencesAcceptOnlyALine)
{
    CsOrderRefPtr documentLevel;
    // Handles of the base type keep the three new objects alive for the whole loop. Each child is
    // first refused by an order reference and then adopted by a line, so a refusal must leave the
    // child usable.
    const CsIsDocPtr children[] = {CsOrderReferenceExPtr(), CsDeliveryReferenceExPtr(), CsOriginalDocRefExPtr()};
    for (const CsIsDocPtr& child : children)
    {
        SCOPED_TRACE(child->GetFragmentType());
        try
        {
            // The order reference is the parent on offer and the child decides: anything but an
            // invoice line is turned down with 203.
            documentLevel->SetParent(child);
            ADD_FAILURE() << "accepted a parent that is no invoice line";
        }
        catch (CsIsDocUnsupportedOperationException* e)
        {
            EXPECT_EQ(e->m_iErrorCode, 203);
            e->Delete();
        }
        CsInvoiceLinePtr line;
        line->SetParent(child);
        EXPECT_EQ(ParentOf(child.Ptr()), line.Ptr());
    }
}

TEST(CsIDOrderReferenceTest, KeyAndNumberFollowEachOther)
{
    struct KeyCase
    {
        const char* name;
        const char* key;
        LONG number;
    };
    // SetKey keeps the text and derives the number from it: "42" gives 42 and "-3" gives -3. Text
    // that is no number, an empty key and 99999999999, which exceeds the LONG maximum of
    // 2147483647, all give 0. A number of 0 therefore does not say what the key was.
    const KeyCase cases[] = {
        {"text key", "Obj1", 0},
        {"number key", "42", 42},
        {"negative number key", "-3", -3},
        {"number beyond LONG", "99999999999", 0},
        {"no key", "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsOrderRefPtr order;
        order->SetKey(c.key);
        EXPECT_EQ(c.number, order->GetId());
        // The key comes back exactly as written, even where the number fell to 0.
        EXPECT_STREQ(c.key, order->GetKey().GetString());
        // A copy keeps the key.
        CsOrderRefPtr copy = order.Clone();
        EXPECT_STREQ(c.key, copy->GetKey().GetString());
        CsDeliveryRefPtr delivery;
        delivery->SetKey(c.key);
        EXPECT_EQ(c.number, delivery->GetUniqueId());
    }
    CsOrderReferenceExPtr line;
    // The link also works the other way: storing the number 7 makes the key "7".
    line->SetRef(7);
    EXPECT_STREQ("7", line->GetKey().GetString());
    CsOriginalDocRefExPtr original;
    original->SetKey("OrigDoc");
    // The clone is a temporary that lives until the comparison is finished, so the string pointer
    // stays valid long enough.
    EXPECT_STREQ("OrigDoc", original.Clone()->GetKey().GetString());
}
