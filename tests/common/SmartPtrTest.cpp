// SPDX-License-Identifier: MIT
#include "common/SmartPtr.h"

#include "common/CsCountRefBase.h"

#include <gtest/gtest.h>

namespace
{
// Counts its own deletions, so a test sees exactly when the last reference went.
class Probe : public CsCountRefBase
{
public:
    // The counter belongs to the test and must outlive the probe. A copied probe shares it, so its
    // end is counted too.
    explicit Probe(int* deletions) : m_pDeletions(deletions) {}
    ~Probe() override { ++*m_pDeletions; }

private:
    int* m_pDeletions;
};
} // namespace

TEST(SmartPtrTest, IntegerConstructorsGiveEmptyHandles)
{
    // Neither number is taken as an address: 1 gives an empty handle just as 0 does.
    SmartPtr<Probe> zero(0);
    SmartPtr<Probe> one(1);
    SmartPtr<Probe> none;
    EXPECT_EQ(nullptr, zero.Ptr());
    EXPECT_EQ(nullptr, one.Ptr());
    EXPECT_EQ(nullptr, none.Ptr());
    EXPECT_EQ(nullptr, static_cast<Probe*>(one));
}

TEST(SmartPtrTest, CountsReferencesAndDeletesWithTheLast)
{
    int deletions = 0;
    Probe* raw = new Probe(&deletions);
    // A new object starts at zero, and the first handle takes the first reference.
    EXPECT_EQ(0, raw->GetRefCount());
    {
        SmartPtr<Probe> first(raw);
        EXPECT_EQ(1, raw->GetRefCount());
        {
            SmartPtr<Probe> second(first);
            EXPECT_EQ(2, raw->GetRefCount());
            SmartPtr<Probe> third;
            third = second;
            EXPECT_EQ(3, raw->GetRefCount());
        }
        // second and third have left their scope, taking the count from 3 back to 1 without a
        // deletion.
        EXPECT_EQ(0, deletions);
        EXPECT_EQ(1, raw->GetRefCount());
    }
    EXPECT_EQ(1, deletions);
}

TEST(SmartPtrTest, SelfAssignmentKeepsTheObject)
{
    int deletions = 0;
    SmartPtr<Probe> handle(new Probe(&deletions));
    SmartPtr<Probe>& alias = handle;
    handle = alias;
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(1, handle->GetRefCount());
    // The same object arrives as a raw pointer. If the old reference were released first, the
    // count would fall from 1 to 0 and delete the object before the new reference was taken.
    handle = handle.Ptr();
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(1, handle->GetRefCount());
}

TEST(SmartPtrTest, ReassignmentReleasesTheOldObject)
{
    int firstDeletions = 0;
    int secondDeletions = 0;
    SmartPtr<Probe> handle(new Probe(&firstDeletions));
    // The old object goes during the assignment, not when the handle leaves its scope.
    handle = new Probe(&secondDeletions);
    EXPECT_EQ(1, firstDeletions);
    EXPECT_EQ(0, secondDeletions);
    handle = 0;
    EXPECT_EQ(1, secondDeletions);
    EXPECT_EQ(nullptr, handle.Ptr());
}

TEST(CsCountRefBaseTest, CopiesStartWithoutReferences)
{
    int deletions = 0;
    SmartPtr<Probe> handle(new Probe(&deletions));
    // The count belongs to the object's own handles, so neither copying nor assigning carries it
    // over. This copy lives on the stack, and no handle may own it.
    Probe copy(*handle);
    EXPECT_EQ(0, copy.GetRefCount());
    copy = *handle;
    EXPECT_EQ(0, copy.GetRefCount());
    EXPECT_EQ(1, handle->GetRefCount());

    // An object never given to a handle goes with its first release.
    Probe* loose = new Probe(&deletions);
    int before = deletions;
    loose->Release();
    EXPECT_EQ(before + 1, deletions);
}
