// SPDX-License-Identifier: MIT
#include "platform/CArray.h"

#include "PlatformTestSupport.h"
#include "platform/CException.h"
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Exposes the allocated size, which the framework's growth rule decides.
template <class T> class ProbeArray : public CArray<T, const T&>
{
public:
    // `this->` is required: the base class depends on T, so a bare m_nMaxSize would not be looked
    // up there.
    INT_PTR Allocated() const { return this->m_nMaxSize; }
};

template <class T, class A> std::vector<T> Items(const CArray<T, A>& a)
{
    // Also works for an array without a buffer: a null pointer plus 0 gives an empty range.
    return std::vector<T>(a.GetData(), a.GetData() + a.GetSize());
}
} // namespace

TEST(CArrayTest, GrowsByTheFrameworkStep)
{
    ProbeArray<int> a;
    std::vector<INT_PTR> allocated;
    for (int i = 0; i < 14; ++i)
    {
        // With 1 slot full, the second Add allocates 1 + 4 = 5, the sixth 5 + 4 = 9, and the
        // fourteenth 13 + 4 = 17.
        a.Add(i);
        allocated.push_back(a.Allocated());
    }
    // The first element allocates exactly one; then the step is size / 8, at least 4.
    EXPECT_EQ(allocated, (std::vector<INT_PTR>{1, 5, 5, 5, 5, 9, 9, 9, 9, 13, 13, 13, 13, 17}));

    ProbeArray<int> big;
    big.SetSize(800);
    big.Add(1);
    EXPECT_EQ(big.Allocated(), 900); // 800 / 8

    ProbeArray<int> stepped;
    // An explicit step of 32 replaces the computed one, so the first Add allocates 32 slots at
    // once; FreeExtra then trims them to the one in use.
    stepped.SetSize(0, 32);
    stepped.Add(1);
    EXPECT_EQ(stepped.Allocated(), 32);
    stepped.FreeExtra();
    EXPECT_EQ(stepped.Allocated(), 1);
}

TEST(CArrayTest, SetSizeValueInitialisesNewElements)
{
    CArray<int, int> a;
    a.SetSize(3);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 0, 0}));
    // Writing index 5 of a three-element array grows it to six, and the skipped indexes 3 and 4
    // must be zero.
    a.SetAtGrow(5, 7);
    EXPECT_EQ(Items(a), (std::vector<int>{0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(a.GetUpperBound(), 5);
}

TEST(CArrayTest, InsertAndRemoveShiftTheElements)
{
    CArray<CString, const CString&> a;
    a.Add("a");
    a.Add("d");
    a.InsertAt(1, "b", 2);
    EXPECT_EQ(Items(a), (std::vector<CString>{"a", "b", "b", "d"}));
    // Inserting past the end, at index 6 of four elements, fills the gap at 4 and 5 with empty
    // strings.
    a.InsertAt(6, "z");
    EXPECT_EQ(a.GetSize(), 7);
    EXPECT_EQ(a[6], "z");
    EXPECT_EQ(a[5], "");
    // Drops the two fillers and "z"; the next call drops "a".
    a.RemoveAt(4, 3);
    a.RemoveAt(0);
    EXPECT_EQ(Items(a), (std::vector<CString>{"b", "b", "d"}));
    CArray<CString, const CString&> more;
    more.Add("x");
    a.InsertAt(0, &more);
    // Append returns the index of the first element it added, which is the old size, 4.
    EXPECT_EQ(a.Append(more), 4);
    EXPECT_EQ(Items(a), (std::vector<CString>{"x", "b", "b", "d", "x"}));
}

TEST(CArrayTest, AddingAnOwnElementSurvivesGrowth)
{
    CArray<CString, const CString&> a;
    a.Add("first element, long enough to live on the heap");
    for (int i = 0; i < 20; ++i)
    {
        // The argument refers into the array's own buffer. When Add reallocates, it must not read
        // that reference after the old buffer is gone.
        a.Add(a[0]);
    }
    EXPECT_EQ(a[20], a[0]);
}

TEST(CArrayTest, OutOfRangeAccessRaisesInvalidArgument)
{
    CArray<int, int> a;
    a.Add(1);
    a.Add(2);
    const CArray<int, int>& c = a;
    EXPECT_THROWS_FRAMEWORK(a.GetAt(2), CInvalidArgException);
    EXPECT_THROWS_FRAMEWORK(c.GetAt(-1), CInvalidArgException);
    EXPECT_THROWS_FRAMEWORK(a[2] = 5, CInvalidArgException);
    EXPECT_THROWS_FRAMEWORK(a.SetAt(2, 5), CInvalidArgException);
    EXPECT_THROWS_FRAMEWORK(a.ElementAt(-1), CInvalidArgException);
    // The start is valid, but indexes 1 and 2 are asked for and the last one is 1.
    EXPECT_THROWS_FRAMEWORK(a.RemoveAt(1, 2), CInvalidArgException);
    EXPECT_THROWS_FRAMEWORK(a.RemoveAt(3), CInvalidArgException);
    EXPECT_THROWS_FRAMEWORK(a.InsertAt(-1, 0), CInvalidArgException);
    EXPECT_THROWS_FRAMEWORK(a.InsertAt(0, 0, 0), CInvalidArgException);
    EXPECT_THROWS_FRAMEWORK(a.SetSize(-1), CInvalidArgException);
    // Appending an array to itself is refused, not treated as doubling.
    EXPECT_THROWS_FRAMEWORK(a.Append(a), CInvalidArgException);
    // Nothing changed on the way.
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2}));
}

TEST(CArrayTest, CopyAndRemoveAll)
{
    CStringArray a;
    a.Add("x");
    a.Add(CString("y"));
    CStringArray b;
    b.Add("old");
    // Copy replaces the target's content, so "old" must disappear.
    b.Copy(a);
    EXPECT_EQ(Items(b), (std::vector<CString>{"x", "y"}));
    b.RemoveAll();
    EXPECT_TRUE(b.IsEmpty());
    // RemoveAll releases the buffer too, not just the elements.
    EXPECT_EQ(b.GetData(), nullptr);
}
