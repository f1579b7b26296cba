// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocHandles.h"

#include "IsDocTestObjects.h"
#include "isdoc/model/CsIDCashPaymentDetail.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsIDParty.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsSupplements.h"
#include "isdoc/model/CsIDSupplier.h"

#include <gtest/gtest.h>

#include <utility>

// Pins down how the model handles own and share their objects. A default-constructed handle either
// creates its object, as the party, line, supplement and list handles do, or stays empty, as the
// document, factory and payment detail handles do. Copies share one counted object, Clone makes a
// second one, and a conversion through CsIsDocPtr checks the class. Deletion is observed through
// the static counter TestPart::s_iLive, compared with a value taken at the start of the test.
TEST(CsIsDocHandlesTest, ValueHandleCreatesItsObjectAndSharesItOnCopy)
{
    const int before = TestPart::s_iLive;
    {
        CsPartyPtr party;
        ASSERT_NE(party.Ptr(), nullptr);
        EXPECT_EQ(party->GetRefCount(), 1);
        {
            CsPartyPtr copy = party;
            EXPECT_EQ(copy.Ptr(), party.Ptr());
            EXPECT_EQ(party->GetRefCount(), 2);
        }
        EXPECT_EQ(party->GetRefCount(), 1);

        TestPartPtr a;
        TestPartPtr b = a;
        EXPECT_EQ(TestPart::s_iLive, before + 1);
    }
    // Both handles gone: deleted exactly once (a double free would trip AddressSanitizer).
    EXPECT_EQ(TestPart::s_iLive, before);
}

TEST(CsIsDocHandlesTest, EmptyByDefaultHandles)
{
    EXPECT_EQ(CsIsDocPtr().Ptr(), nullptr);
    EXPECT_EQ(CsIsDocFillFactoryPtr().Ptr(), nullptr);
    EXPECT_EQ(CsIsDocFillerPtr(nullptr).Ptr(), nullptr);
    // An integer argument gives an empty handle too, and 1 is no different from 0. This holds even
    // for the party handle, which creates an object when it gets no argument.
    EXPECT_EQ(CsIsDocPtr(1).Ptr(), nullptr);
    EXPECT_EQ(CsPartyPtr(0).Ptr(), nullptr);
    EXPECT_EQ(CsPartyPtr(1).Ptr(), nullptr);
}

TEST(CsIsDocHandlesTest, MoveAndSelfAssignmentKeepTheObject)
{
    CsPartyPtr source;
    CsPartyPtr moved(std::move(source));
    // A move shares the object instead of emptying the source, so both handles hold it and the
    // count is 2.
    EXPECT_EQ(moved.Ptr(), source.Ptr());
    EXPECT_EQ(moved->GetRefCount(), 2);
    TestPartsPtr list;
    TestPartsPtr movedList(std::move(list));
    EXPECT_EQ(movedList.Ptr(), list.Ptr());
    EXPECT_EQ(list->GetRefCount(), 2);

    CsPartyPtr party;
    CsPartyPtr& same = party;
    // The handle is assigned to itself through a reference. With a count of 1, releasing the old
    // object before taking the new one would delete the very object being assigned.
    party = same;
    EXPECT_EQ(party->GetRefCount(), 1);
    party->SetName("Kovo s.r.o.");

    CsPartyPtr other = party;
    party = other;
    EXPECT_EQ(party->GetRefCount(), 2);
    EXPECT_STREQ(party->GetName(), "Kovo s.r.o.");

    CsPartyPtr target;
    target = std::move(other);
    EXPECT_EQ(other.Ptr(), party.Ptr());
    // The holders are party, target and the moved-from other, which makes 3.
    EXPECT_EQ(party->GetRefCount(), 3);
}

TEST(CsIsDocHandlesTest, AssigningAnotherObjectReleasesTheFirst)
{
    const int before = TestPart::s_iLive;
    TestPartPtr handle;
    // The handle already owns the object its constructor made, so the new one replaces it and the
    // live count ends at before + 1, not before + 2.
    handle = new TestPart;
    EXPECT_EQ(TestPart::s_iLive, before + 1);
    handle = TestPartPtr(nullptr);
    EXPECT_EQ(TestPart::s_iLive, before);
}

TEST(CsIsDocHandlesTest, CloneGivesAnIndependentCopy)
{
    CsPartyPtr party;
    party->SetName("Alfa");
    CsPartyPtr clone = party.Clone();
    ASSERT_NE(clone.Ptr(), party.Ptr());
    EXPECT_EQ(clone->GetRefCount(), 1);
    EXPECT_EQ(party->GetRefCount(), 1);
    EXPECT_STREQ(clone->GetName(), "Alfa");
    clone->SetName("Beta");
    EXPECT_STREQ(party->GetName(), "Alfa");

    // Cloning an empty handle gives another empty handle; no object is created for it.
    EXPECT_EQ(CsPartyPtr(nullptr).Clone().Ptr(), nullptr);
}

TEST(CsIsDocHandlesTest, ConversionsShareAndCheckTheClass)
{
    EXPECT_EQ(CsPartyPtr(CsIsDocPtr()).Ptr(), nullptr);

    CsPartyPtr party;
    CsIsDocPtr any = party;
    EXPECT_EQ(party->GetRefCount(), 2);
    CsPartyPtr back = any;
    EXPECT_EQ(back.Ptr(), party.Ptr());
    EXPECT_EQ(party->GetRefCount(), 3);

    // The wrong class gives an empty handle rather than a mistyped one.
    CsSupplierPtr notASupplier = any;
    EXPECT_EQ(notASupplier.Ptr(), nullptr);
}

TEST(CsIsDocHandlesTest, ListHandleCreatesAnEmptyListWithoutOwner)
{
    TestPartsPtr list;
    ASSERT_NE(list.Ptr(), nullptr);
    EXPECT_EQ(list->GetRefCount(), 1);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetParent(), nullptr);
}

TEST(CsIsDocHandlesTest, ModelHandlesOfEveryKindConvertAndMove)
{
    EXPECT_EQ(CsPaymentDetailPtr().Ptr(), nullptr);

    CsInvoiceLinePtr line;
    CsIsDocPtr any = line;
    CsInvoiceLinePtr sameLine = any;
    EXPECT_EQ(sameLine.Ptr(), line.Ptr());
    EXPECT_EQ(line->GetRefCount(), 3);
    // The wrong class gives an empty handle rather than a mistyped one.
    CsPaymentDetailPtr notADetail = any;
    EXPECT_EQ(notADetail.Ptr(), nullptr);

    // The temporary CsIsDocPtr is gone at the end of this statement, which leaves detail as the
    // only holder and the count at 1.
    CsPaymentDetailPtr detail = CsIsDocPtr(new CsIDCashPaymentDetail);
    ASSERT_NE(detail.Ptr(), nullptr);
    EXPECT_EQ(detail->GetRefCount(), 1);

    CsSupplementPtr supplement;
    CsSupplementPtr moved(std::move(supplement));
    EXPECT_EQ(moved.Ptr(), supplement.Ptr());
    EXPECT_EQ(supplement->GetRefCount(), 2);
    CsSupplementsPtr supplements;
    CsSupplementsPtr movedList(std::move(supplements));
    EXPECT_EQ(supplements->GetRefCount(), 2);
}
