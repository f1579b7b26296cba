// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocBase.h"

#include "IsDocTestFactory.h"
#include "IsDocTestObjects.h"
#include "isdoc/model/CsGenericIsDocException.h"
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

#include <gtest/gtest.h>

namespace
{

// Runs f, which must throw a CsIsDocUnsupportedOperationException, and returns its code.
template <class F> int ThrownCode(F f)
{
    try
    {
        f();
    }
    catch (CsGenericIsDocException* e)
    {
        // Taken before Delete, after which e must not be touched.
        const int code = e->m_iErrorCode;
        // The catch is wider than the expected type, so a different exception of the model fails
        // here with a clear message and does not escape.
        EXPECT_NE(dynamic_cast<CsIsDocUnsupportedOperationException*>(e), nullptr);
        e->Delete();
        return code;
    }
    // Reached when f did not throw; the 0 then fails the callers' comparison with 203.
    return 0;
}

} // namespace

TEST(CsIsDocBaseTest, NewObjectIsValidUnfilledAndWithoutFactory)
{
    TestPartPtr part;
    EXPECT_EQ(part->IsValid(), 1);
    EXPECT_EQ(part->IsFilled(), 0);
    EXPECT_EQ(part->IsSet(), 0);
    EXPECT_TRUE(part->GetErrorMessage().IsEmpty());
    EXPECT_EQ(OwnerDocumentOf(part), nullptr);
    EXPECT_EQ(part->HasFillerFactory(), 0);
    EXPECT_EQ(part->GetFillerFactory().Ptr(), nullptr);
    EXPECT_EQ(part->GetInstanceFiller().Ptr(), nullptr);
    // Without a document there is no factory and so no filler. Loading and writing report 0.
    EXPECT_EQ(part->LoadInstance(), 0);
    EXPECT_EQ(part->WriteInstance(), 0);

    CsIsDocValidationErrors errors;
    // Validation cannot run without a factory: it returns 0 but leaves the object valid and
    // records no error, unlike a rule that fails.
    EXPECT_EQ(part->Validate("", &errors), 0);
    EXPECT_EQ(part->IsValid(), 1);
    EXPECT_EQ(errors.GetCount(), 0);
}

TEST(CsIsDocBaseTest, FilledThenDirtyByAnySetter)
{
    TestPartPtr part;
    part->SetFilled();
    EXPECT_EQ(part->IsSet(), 1);

    // The same value as before still marks the object changed.
    part->SetValue("");
    // A setter does not compare values. It clears both the filled and the valid state, so the
    // object needs filling and validating again.
    EXPECT_EQ(part->IsFilled(), 0);
    EXPECT_EQ(part->IsValid(), 0);
    EXPECT_EQ(part->IsSet(), 0);
}

TEST(CsIsDocBaseTest, SetParentFollowsTheChildsAttachRule)
{
    TestPartPtr party;
    party->m_iType = IsDocTypes::Party;
    TestPartPtr customer;
    customer->m_iType = IsDocTypes::Customer;
    TestPartPtr address;
    // The set lists the kinds of parent this part accepts; a part with an empty set goes under
    // any.
    address->m_setParents = {IsDocTypes::Party};

    customer->SetParent(CsIsDocPtr());
    // SetParent is called on the parent-to-be and takes the child, so afterwards address names
    // party.
    party->SetParent(address);
    EXPECT_EQ(ParentOf(address), party.Ptr());

    // Refused: 203, and the link stays where it was.
    EXPECT_EQ(ThrownCode([&] { customer->SetParent(address); }), 203);
    EXPECT_EQ(ParentOf(address), party.Ptr());

    // Accepted elsewhere: simply re-linked.
    TestPartPtr otherParty;
    otherParty->m_iType = IsDocTypes::Party;
    otherParty->SetParent(address);
    EXPECT_EQ(ParentOf(address), otherParty.Ptr());
}

TEST(CsIsDocBaseTest, RefusalCarriesCodeAndMessage)
{
    TestPartPtr parent;
    TestPartPtr child;
    child->m_setParents = {IsDocTypes::Item};
    try
    {
        parent->SetParent(child);
        FAIL() << "no exception";
    }
    catch (CException* e)
    {
        // Caught as the MFC base class, so the cast proves the real type before its members are
        // read.
        auto* refusal = dynamic_cast<CsIsDocUnsupportedOperationException*>(e);
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->m_iErrorCode, 203);
        EXPECT_STREQ(refusal->m_strMessage, "Current instance cannot be appended to desired root.");
        e->Delete();
    }
}

// A refused child must not be stored, and the would-be parent stays as it was.
TEST(CsIsDocBaseTest, ChildSetterStoresNothingWhenAdoptionIsRefused)
{
    TestPartPtr parent;
    parent->SetFilled();
    TestPartPtr accepted;
    parent->SetChild(accepted);
    // Storing the accepted child cleared the mark. It is set again so that the refused call below
    // has something it could wrongly clear.
    parent->SetFilled();

    TestPartPtr refused;
    refused->m_setParents = {IsDocTypes::Item};
    EXPECT_EQ(ThrownCode([&] { parent->SetChild(refused); }), 203);
    // Adoption comes before storing, so a refusal leaves the old child, the mark and the reference
    // counts alone.
    EXPECT_EQ(parent->m_hChild.Ptr(), accepted.Ptr());
    EXPECT_EQ(parent->IsFilled(), 1);
    EXPECT_EQ(ParentOf(refused), nullptr);
    // Only the local handle still refers to the refused part.
    EXPECT_EQ(refused->GetRefCount(), 1);
}

TEST(CsIsDocBaseTest, ChildSetterIgnoresEmptyHandleAndOtherwiseStoresDirtiesAndAdopts)
{
    TestPartPtr parent;
    parent->SetFilled();
    // An empty handle neither stores nor clears anything.
    parent->SetChild(TestPartPtr(nullptr));
    EXPECT_EQ(parent->IsSet(), 1);
    EXPECT_EQ(parent->m_hChild.Ptr(), nullptr);

    TestPartPtr first;
    parent->SetChild(first);
    EXPECT_EQ(parent->IsFilled(), 0);
    EXPECT_EQ(parent->IsValid(), 0);
    EXPECT_EQ(ParentOf(first), parent.Ptr());
    // One reference from the local handle and one from the parent.
    EXPECT_EQ(first->GetRefCount(), 2);

    TestPartPtr second;
    parent->SetChild(second);
    // Replacing the child releases the parent's reference to the old one, leaving the local
    // handle's.
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 2);
}

TEST(CsIsDocBaseTest, OwnerDocumentAndFactoryComeFromTheTopOfTheChain)
{
    TestTree tree;
    TestPartPtr part;
    TestPartPtr leaf;
    part->SetChild(leaf);

    // Not attached to a document however deep the chain.
    EXPECT_EQ(OwnerDocumentOf(leaf), nullptr);
    EXPECT_EQ(leaf->HasFillerFactory(), 0);

    // Only part is attached. The leaf finds the document because the search climbs the parent
    // links at the time of the call and stores nothing in the leaf beforehand.
    tree.hRoot->SetParent(part);
    EXPECT_EQ(OwnerDocumentOf(leaf), tree.hRoot.Ptr());
    EXPECT_EQ(leaf->HasFillerFactory(), 1);
    EXPECT_EQ(leaf->GetFillerFactory().Ptr(), tree.hFactory.Ptr());

    ASSERT_NE(leaf->GetInstanceFiller().Ptr(), nullptr);
    // The object picks the factory getter that fits its own kind.
    EXPECT_EQ(tree.Log().strLastGetter, "Amount");
}

TEST(CsIsDocBaseTest, LoadInstanceReadsThroughANewFillerOfItsKind)
{
    TestTree tree;
    TestPartPtr part;
    tree.hRoot->SetParent(part);

    // One load selects the element, lets the filler read it and marks the object filled.
    EXPECT_EQ(part->LoadInstance(), 1);
    EXPECT_EQ(tree.Log().iSelects, 1);
    EXPECT_EQ(tree.Log().iFills, 1);
    EXPECT_EQ(part->IsFilled(), 1);

    // A missing element is no failure, and nothing is read.
    tree.Log().bElementPresent = false;
    // Returns 1 as well, so the result alone does not tell whether anything was read; the fill
    // count stays at 1.
    EXPECT_EQ(part->LoadInstance(), 1);
    EXPECT_EQ(tree.Log().iFills, 1);

    // The filler's own result passes through.
    tree.Log().bElementPresent = true;
    tree.Log().iFillResult = 0;
    EXPECT_EQ(part->LoadInstance(), 0);
    // Three loads made three fillers, so one is created even when the element turns out to be
    // missing.
    EXPECT_EQ(tree.Log().iFillersCreated, 3);
}

TEST(CsIsDocBaseTest, WriteInstanceSkipsUnfilledObjectsAndCreatesMissingElements)
{
    TestTree tree;
    TestPartPtr part;
    tree.hRoot->SetParent(part);

    // Nothing to write counts as success, and the filler is not asked to save.
    EXPECT_EQ(part->WriteInstance(), 1);
    EXPECT_EQ(tree.Log().iSaves, 0);

    part->SetFilled();
    tree.Log().bElementPresent = false;
    tree.Log().iSaveResult = 7;
    // The missing element is created first and then saved once. The 7 shows that the save result
    // is passed on unchanged.
    EXPECT_EQ(part->WriteInstance(), 7);
    EXPECT_EQ(tree.Log().iCreates, 1);
    EXPECT_EQ(tree.Log().iSaves, 1);
}

TEST(CsIsDocBaseTest, FillerFormsReturnZeroForAnEmptyFiller)
{
    TestPartPtr part;
    CsIsDocFillerPtr none(nullptr);
    EXPECT_EQ(part->LoadInstance(none), 0);
    EXPECT_EQ(part->WriteInstance(none), 0);

    // A filler given directly works without any document.
    TestFillFactory* factory = new TestFillFactory;
    // Holds the factory for the whole test, while the raw pointer gives access to the log and
    // Make.
    CsIsDocFillFactoryPtr hold(factory);
    CsIsDocFillerPtr filler = factory->Make("Amount");
    EXPECT_EQ(part->LoadInstance(filler), 1);
    EXPECT_EQ(factory->m_log.iFills, 1);
}

TEST(CsIsDocBaseTest, FillerWithoutFactoryReadsAndWritesNothing)
{
    TestPartPtr part;
    part->SetFilled();
    TestFillLog log;
    CsIsDocFillerPtr filler(new TestFiller(nullptr, &log));
    // With no factory behind the filler there is nothing to read from, yet load and write report
    // 1. Validation differs and reports 0.
    EXPECT_EQ(part->LoadInstance(filler), 1);
    EXPECT_EQ(part->WriteInstance(filler), 1);
    EXPECT_EQ(log.iFills + log.iSaves, 0);
    SmartPtr<TestRoot> document(new TestRoot);
    // The document is given here, so the missing factory is what makes this 0.
    EXPECT_EQ(filler->Validate("", part, document, nullptr), 0);
    EXPECT_EQ(filler->LoadInstance(nullptr), 1);
    EXPECT_EQ(filler->WriteInstance(nullptr), 1);
}

TEST(CsIsDocBaseTest, ValidateStoresTheRulesResultAndCollectsFailures)
{
    TestTree tree;
    TestPartPtr part;
    tree.hRoot->SetParent(part);
    CsIsDocValidationErrors errors;

    EXPECT_EQ(part->Validate("Amount", &errors), 1);
    EXPECT_EQ(part->IsValid(), 1);

    // The log names failing objects by pointer, so only this part's rules fail.
    tree.Log().setFailing.insert(part.Ptr());
    // A failure does two things: it stores the object as invalid and appends one record with code
    // 206 and the path as its message.
    EXPECT_EQ(part->Validate("Amount", &errors), 0);
    EXPECT_EQ(part->IsValid(), 0);
    ASSERT_EQ(errors.GetCount(), 1);
    EXPECT_EQ(errors[0].m_iErrorCode, 206);
    EXPECT_STREQ(errors[0].m_strMessage, "Amount");
    EXPECT_EQ(errors[0].m_eClassType, IsDocTypes::Amount);

    // Without an array the rules still run and set validity.
    tree.Log().setFailing.clear();
    EXPECT_EQ(part->Validate("Amount", nullptr), 1);
    EXPECT_EQ(part->IsValid(), 1);
}

TEST(CsIsDocBaseTest, ValidateWithGivenFillerLeavesValidity)
{
    TestTree tree;
    TestPartPtr part;
    CsIsDocFillerPtr filler = tree.pFactory->Make("Amount");
    CsIsDocValidationErrors errors;
    tree.Log().setFailing.insert(part.Ptr());

    // Unattached: no owner document, no rules, no records.
    EXPECT_EQ(part->Validate("p", filler.Ptr(), &errors), 0);
    EXPECT_EQ(errors.GetCount(), 0);
    EXPECT_TRUE(tree.Log().lstValidatedPaths.empty());

    tree.hRoot->SetParent(part);
    // An empty filler gives 0 without a record, so the single error counted below comes from the
    // next call.
    EXPECT_EQ(part->Validate("p", nullptr, &errors), 0);
    EXPECT_EQ(part->Validate("p", filler.Ptr(), &errors), 0);
    EXPECT_EQ(errors.GetCount(), 1);
    // This form returns the result and collects the error but does not store validity. Only the
    // form without a filler does that.
    EXPECT_EQ(part->IsValid(), 1);
    EXPECT_EQ(filler->ValidateObject("p", nullptr, &errors), 0);
}

// A part that outlives its parent must not keep naming it.
TEST(CsIsDocBaseTest, ParentLinkIsClearedWhenTheParentGoes)
{
    // Declared outside the block so that it outlives its parent.
    TestPartPtr survivor;
    {
        TestPartPtr parent;
        parent->SetChild(survivor);
        TestPartPtr replaced;
        parent->SetChild(replaced);
        // Being replaced does not unlink a child: it still names the parent that no longer holds
        // it. The parent must therefore clear the links of such children too when it goes.
        EXPECT_EQ(ParentOf(survivor), parent.Ptr());
    }
    EXPECT_EQ(ParentOf(survivor), nullptr);
    EXPECT_EQ(OwnerDocumentOf(survivor), nullptr);
    EXPECT_EQ(survivor->HasFillerFactory(), 0);
}

TEST(CsIsDocBaseTest, CopyTakesParentAndFlagsAndOwnsItsParts)
{
    TestTree tree;
    TestPartPtr source;
    TestPartPtr child;
    source->SetChild(child);
    child->SetValue("source");
    tree.hRoot->SetParent(source);
    // Comes last because SetChild clears the mark. It does not restore validity, so the copy must
    // show filled 1 and valid 0.
    source->SetFilled();

    TestPartPtr copy = source.Clone();
    EXPECT_NE(copy.Ptr(), source.Ptr());
    EXPECT_EQ(copy->GetRefCount(), 1);
    // The copy names the same parent as its source, though nobody attached it.
    EXPECT_EQ(ParentOf(copy), tree.hRoot.Ptr());
    EXPECT_EQ(copy->IsFilled(), 1);
    EXPECT_EQ(copy->IsValid(), 0);
    // The child is cloned, not shared; otherwise two objects would claim the same part.
    EXPECT_NE(copy->m_hChild.Ptr(), child.Ptr());
    EXPECT_EQ(ParentOf(copy->m_hChild), copy.Ptr());
    EXPECT_EQ(ParentOf(child), source.Ptr());

    copy->m_hChild->SetValue("copy");
    EXPECT_STREQ(child->m_strValue, "source");

    // The copy's parts never name the copy after it is gone, nor the source.
    TestPartPtr copiedChild = copy->m_hChild;
    // Releases the last handle to the copy while its child is still held here, so the child's link
    // must be cleared.
    copy = TestPartPtr(nullptr);
    EXPECT_EQ(ParentOf(copiedChild), nullptr);
    EXPECT_EQ(ParentOf(child), source.Ptr());
}

TEST(CsIsDocBaseTest, ReleasingTheTopFreesTheWholeTree)
{
    // The counter is shared by all test parts, so the checks compare with the value found at the
    // start.
    const int before = TestPart::s_iLive;
    {
        TestPartPtr top;
        top->SetChild(TestPartPtr());
        // The temporary handles are gone after these lines, so each lower part lives only through
        // its parent. A link upwards that counted as a reference would keep all three alive.
        top->m_hChild->SetChild(TestPartPtr());
        EXPECT_EQ(TestPart::s_iLive, before + 3);
    }
    EXPECT_EQ(TestPart::s_iLive, before);
}
