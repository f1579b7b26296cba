// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocCollection.h"

#include "IsDocTestFactory.h"
#include "IsDocTestObjects.h"
#include "isdoc/model/CsGenericIsDocException.h"

#include <gtest/gtest.h>

namespace
{

// Runs f, which must throw one of the model's exceptions, and returns its code.
template <class F> int ThrownCode(F f)
{
    try
    {
        f();
    }
    catch (CsGenericIsDocException* e)
    {
        // Copied out before Delete ends the exception's life.
        const int code = e->m_iErrorCode;
        e->Delete();
        return code;
    }
    // No exception gives 0, which matches none of the codes the tests expect.
    return 0;
}

// With no parents given, the part accepts any parent and also a list without an owner.
TestPartPtr PartOfKind(int type, std::set<int> parents = {})
{
    TestPartPtr part;
    part->m_iType = type;
    part->m_setParents = std::move(parents);
    return part;
}

} // namespace

TEST(CsIsDocCollectionTest, IndexedAccessWithinBoundsOnly)
{
    TestPartsPtr list;
    // An empty list has no valid index, not even 0.
    EXPECT_EQ(ThrownCode([&] { list->GetAt(0); }), 205);

    TestPartPtr first;
    TestPartPtr last;
    list->Add(first);
    // An empty handle is skipped without an error, so the count is 2 and last moves to index 1.
    list->Add(TestPartPtr(nullptr));
    list->Add(last);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetAt(0).Ptr(), first.Ptr());
    EXPECT_EQ(list->GetAt(1).Ptr(), last.Ptr());

    // With two elements, 2 is the first index past the end. Reading and removing share the same
    // bounds.
    const int cases[] = {-1, 2, 100};
    for (int index : cases)
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(ThrownCode([&] { list->GetAt(index); }), 205);
        EXPECT_EQ(ThrownCode([&] { list->RemoveAt(index); }), 205);
    }
    EXPECT_EQ(list->GetCount(), 2);
}

TEST(CsIsDocCollectionTest, OutOfRangeCarriesItsMessage)
{
    TestPartsPtr list;
    try
    {
        list->GetAt(0);
        FAIL() << "no exception";
    }
    catch (CException* e)
    {
        auto* refusal = dynamic_cast<CsGenericIsDocException*>(e);
        ASSERT_NE(refusal, nullptr);
        // The text goes with the code 205 checked above.
        EXPECT_STREQ(refusal->m_strMessage, "Specified index is out of range");
        e->Delete();
    }
}

TEST(CsIsDocCollectionTest, AddAttachesToTheOwnerAndCounts)
{
    TestPartPtr owner = PartOfKind(IsDocTypes::Invoice);
    TestPartsPtr list;
    // The owner is set first, so Add can link new elements to it at once.
    list->SetParent(owner);
    EXPECT_EQ(list->GetParent(), owner.Ptr());

    TestPartPtr line = PartOfKind(IsDocTypes::InvoiceLine);
    list->Add(line);
    // The element names the list's owner and not the list.
    EXPECT_EQ(ParentOf(line), owner.Ptr());
    // One reference from the list and one from the local handle.
    EXPECT_EQ(line->GetRefCount(), 2);
}

TEST(CsIsDocCollectionTest, AddOfARefusedElementLeavesTheListUnchanged)
{
    // A batch hangs only under an item: refused without owner and under anything else.
    TestPartsPtr orphanList;
    TestPartPtr batch = PartOfKind(IsDocTypes::Batch, {IsDocTypes::Item});
    // With no owner there is no item to accept the batch. Add attaches before it appends, so
    // neither the count nor the references change.
    EXPECT_EQ(ThrownCode([&] { orphanList->Add(batch); }), 203);
    EXPECT_EQ(orphanList->GetCount(), 0);
    EXPECT_EQ(batch->GetRefCount(), 1);

    TestPartPtr item = PartOfKind(IsDocTypes::Item);
    TestPartsPtr batches;
    batches->SetParent(item);
    // The same batch is accepted as soon as the list belongs to an item, so the earlier refusal
    // left no trace on it.
    batches->Add(batch);
    EXPECT_EQ(batches->GetCount(), 1);
    EXPECT_EQ(ParentOf(batch), item.Ptr());

    // An element that accepts any parent is appended to an ownerless list with no parent.
    TestPartPtr free;
    orphanList->Add(free);
    EXPECT_EQ(orphanList->GetCount(), 1);
    EXPECT_EQ(ParentOf(free), nullptr);
}

TEST(CsIsDocCollectionTest, SetParentMovesEveryElement)
{
    TestPartsPtr payments;
    TestPartPtr a;
    TestPartPtr b;
    payments->Add(a);
    payments->Add(b);

    TestPartPtr means1 = PartOfKind(IsDocTypes::PaymentMeans);
    TestPartPtr means2 = PartOfKind(IsDocTypes::PaymentMeans);
    // The elements were added before there was an owner. Setting one links them afterwards, and a
    // second call moves them all again.
    payments->SetParent(means1);
    EXPECT_EQ(ParentOf(a), means1.Ptr());
    EXPECT_EQ(ParentOf(b), means1.Ptr());
    payments->SetParent(means2);
    EXPECT_EQ(ParentOf(a), means2.Ptr());
    EXPECT_EQ(ParentOf(b), means2.Ptr());
}

TEST(CsIsDocCollectionTest, SetParentStopsAtARefusal)
{
    TestPartsPtr list;
    TestPartPtr accepting;
    TestPartPtr refusing;
    TestPartPtr later;
    list->Add(accepting);
    list->Add(refusing);
    list->Add(later);
    // The rule tightens after the element joined the ownerless list.
    TestPartPtr item = PartOfKind(IsDocTypes::Item);
    // Tightened only now, since with this rule the ownerless list would have refused the element.
    refusing->m_setParents = {IsDocTypes::Item};
    // Gives the element a link of its own, so the test can tell "kept" from "cleared".
    item->SetParent(refusing);

    TestPartPtr owner = PartOfKind(IsDocTypes::Invoice);
    // The list takes the new owner first and then walks the elements in order until one refuses.
    // Nothing is rolled back: the first has moved, the refusing one keeps item, and the third was
    // not reached.
    EXPECT_EQ(ThrownCode([&] { list->SetParent(owner); }), 203);
    EXPECT_EQ(list->GetParent(), owner.Ptr());
    EXPECT_EQ(ParentOf(accepting), owner.Ptr());
    EXPECT_EQ(ParentOf(refusing), item.Ptr());
    EXPECT_EQ(ParentOf(later), nullptr);
}

TEST(CsIsDocCollectionTest, RemoveAtShiftsAndReleasesOnlyTheListsReference)
{
    TestPartPtr owner = PartOfKind(IsDocTypes::Invoice);
    TestPartsPtr supplements;
    supplements->SetParent(owner);
    TestPartPtr first;
    TestPartPtr second;
    TestPartPtr third;
    supplements->Add(first);
    supplements->Add(second);
    supplements->Add(third);

    // Later elements move down by one, so index 0 now gives second.
    supplements->RemoveAt(0);
    EXPECT_EQ(supplements->GetCount(), 2);
    EXPECT_EQ(supplements->GetAt(0).Ptr(), second.Ptr());
    EXPECT_EQ(first->GetRefCount(), 1);
    // Removal drops the list's reference but not the parent link, so a removed element still names
    // the owner.
    EXPECT_EQ(ParentOf(first), owner.Ptr());
}

TEST(CsIsDocCollectionTest, CopySharesElementsButNotTheList)
{
    TestPartPtr owner = PartOfKind(IsDocTypes::Invoice);
    TestPartsPtr source;
    source->SetParent(owner);
    TestPartPtr element;
    source->Add(element);

    // The copy constructor makes a new list around the same elements and keeps the owner.
    TestPartsPtr copy(new TestParts(*source));
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetParent(), owner.Ptr());
    ASSERT_EQ(copy->GetCount(), 1);
    EXPECT_EQ(copy->GetAt(0).Ptr(), element.Ptr());
    // Held by the source list, the copy and the local handle.
    EXPECT_EQ(element->GetRefCount(), 3);

    // Adding to the copy leaves the source at one element, so only the elements are shared.
    copy->Add(TestPartPtr());
    EXPECT_EQ(source->GetCount(), 1);
    EXPECT_EQ(copy->GetCount(), 2);
}

TEST(CsIsDocCollectionTest, AddClonesOfGivesTheNewOwnerElementsOfItsOwn)
{
    TestPartPtr sourceOwner = PartOfKind(IsDocTypes::Invoice);
    TestPartsPtr source;
    source->SetParent(sourceOwner);
    TestPartPtr element;
    element->SetValue("source");
    source->Add(element);

    TestPartPtr copyOwner = PartOfKind(IsDocTypes::Invoice);
    TestPartsPtr copy;
    // Must come before AddClonesOf, which links each clone to the owner the list has at that
    // moment.
    copy->SetParent(copyOwner);
    copy->AddClonesOf(*source);
    ASSERT_EQ(copy->GetCount(), 1);
    TestPartPtr copied = copy->GetAt(0);
    // Unlike the copy constructor, this gives separate objects, so the source element keeps its
    // own parent and value.
    EXPECT_NE(copied.Ptr(), element.Ptr());
    EXPECT_EQ(ParentOf(copied), copyOwner.Ptr());
    EXPECT_EQ(ParentOf(element), sourceOwner.Ptr());
    copied->SetValue("copy");
    EXPECT_STREQ(element->m_strValue, "source");
}

// An owner that goes while its list is still held elsewhere leaves neither the list nor the elements
// naming it.
TEST(CsIsDocCollectionTest, OwnerLinksAreClearedWhenTheOwnerGoes)
{
    // Both handles live outside the block, so the list and the element survive the owner.
    TestPartsPtr list;
    TestPartPtr element;
    {
        TestPartPtr owner = PartOfKind(IsDocTypes::Invoice);
        list->SetParent(owner);
        list->Add(element);
    }
    // The list's own link to the owner is cleared as well; a later Add would otherwise attach to
    // an object that is gone.
    EXPECT_EQ(list->GetParent(), nullptr);
    EXPECT_EQ(ParentOf(element), nullptr);
    // The list goes on working without an owner.
    list->Add(TestPartPtr());
    EXPECT_EQ(list->GetCount(), 2);
}

TEST(CsIsDocCollectionTest, ReleasingTheListReleasesItsElements)
{
    const int before = TestPart::s_iLive;
    {
        TestPartsPtr list;
        list->Add(TestPartPtr());
        list->Add(TestPartPtr());
        // The temporary handles have ended, so the list alone keeps both elements alive.
        EXPECT_EQ(TestPart::s_iLive, before + 2);
    }
    EXPECT_EQ(TestPart::s_iLive, before);
}

TEST(CsIsDocCollectionTest, ValidateOfAnEmptyListPasses)
{
    TestPartsPtr list;
    CsIsDocValidationErrors errors;
    // No element can fail, so the result is 1 even though no filler is given and no factory can be
    // found.
    EXPECT_EQ(list->Validate("InvoiceLines", nullptr, &errors), 1);
    EXPECT_EQ(errors.GetCount(), 0);
}

// Every element is validated, so every bad line is reported, each under its own indexed path.
TEST(CsIsDocCollectionTest, ValidateChecksEveryElementAndCollectsEveryFailure)
{
    TestTree tree;
    TestPartsPtr lines;
    // The list hangs under the root, through which its elements reach the factory that supplies
    // the filler.
    lines->SetParent(tree.hRoot);
    TestPartPtr good1;
    TestPartPtr bad1;
    TestPartPtr good2;
    TestPartPtr bad2;
    for (const TestPartPtr& line : {good1, bad1, good2, bad2})
    {
        lines->Add(line);
    }
    // A good element stands between the two bad ones, so stopping at the first failure would lose
    // both a path and an error.
    tree.Log().setFailing = {bad1.Ptr(), bad2.Ptr()};

    CsIsDocValidationErrors errors;
    // A single failure makes the result 0, but the walk goes on to the end.
    EXPECT_EQ(lines->Validate("InvoiceLines", nullptr, &errors), 0);
    const std::vector<std::string> expectedPaths = {"InvoiceLines[0]", "InvoiceLines[1]", "InvoiceLines[2]",
                                                    "InvoiceLines[3]"};
    // The index is zero-based and follows the list order.
    EXPECT_EQ(tree.Log().lstValidatedPaths, expectedPaths);
    ASSERT_EQ(errors.GetCount(), 2);
    EXPECT_STREQ(errors[0].m_strMessage, "InvoiceLines[1]");
    EXPECT_STREQ(errors[1].m_strMessage, "InvoiceLines[3]");

    // Validation through a given filler leaves each element's validity alone.
    EXPECT_EQ(bad1->IsValid(), 1);

    tree.Log().setFailing.clear();
    // The error array is optional; the result is the same without it.
    EXPECT_EQ(lines->Validate("InvoiceLines", nullptr, nullptr), 1);
}

TEST(CsIsDocCollectionTest, ValidateCountsElementsWithoutFactoryAsFailed)
{
    TestPartsPtr lines;
    lines->Add(TestPartPtr());
    CsIsDocValidationErrors errors;
    // No rule ran, so there is no error to record. The result still has to be 0, or unchecked
    // elements would pass as valid.
    EXPECT_EQ(lines->Validate("InvoiceLines", nullptr, &errors), 0);
    EXPECT_EQ(errors.GetCount(), 0);
}
