// SPDX-License-Identifier: MIT
#include "common/CsList.h"

#include "platform/CException.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Exercises CsList with short lists of integers and strings: clamped counts, refusals by return
// value, raised exceptions, copying and moving, searching, set operations, sorting and iterators.
// Integer contents are copied into a vector through the list's own iterators, so comparing them
// also covers iteration. Calls that have to raise go through a helper that turns the framework's
// exception into a plain bool. Within a test the steps often build on each other, so a later
// expectation can depend on what an earlier call left in the list.
std::vector<int> Items(const CsList<int>& list)
{
    return std::vector<int>(list.begin(), list.end());
}

// Runs fn and reports whether it raised the framework's invalid-argument exception (which it deletes).
template <class Fn> bool RaisesInvalidArg(Fn fn)
{
    // Only CInvalidArgException is caught; another exception type leaves the helper instead of
    // being counted as "did not raise".
    try
    {
        fn();
    }
    catch (CInvalidArgException* e)
    {
        e->Delete();
        return true;
    }
    return false;
}

BOOL IsEven(const int& value)
{
    return value % 2 == 0;
}

// Follows the qsort convention: negative when a sorts first. For 42 and 11 it gives 2 - 1 = 1, so
// 11 goes before 42. Both remainders lie between -9 and 9, so the subtraction cannot overflow.
int CompareByLastDigit(const void* a, const void* b)
{
    return *static_cast<const int*>(a) % 10 - *static_cast<const int*>(b) % 10;
}
} // namespace

TEST(CsListTest, SkipAndTakeClampTheirCount)
{
    const CsList<int> list{1, 2, 3, 4};
    // A count below zero acts as zero and one past the end acts as the size: -3 skips and takes
    // nothing, 9 skips and takes all four items.
    struct Case
    {
        int n;
        std::vector<int> skipped;
        std::vector<int> taken;
    } cases[] = {
        {-3, {1, 2, 3, 4}, {}}, {0, {1, 2, 3, 4}, {}}, {1, {2, 3, 4}, {1}},
        {4, {}, {1, 2, 3, 4}},  {9, {}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Items(list.Skip(c.n)), c.skipped);
        EXPECT_EQ(Items(list.Take(c.n)), c.taken);
    }
}

TEST(CsListTest, FlaggedMembersRefuseBadIndexesAndLeaveTheListUnchanged)
{
    CsList<int> list{1, 2, 3};
    // An insert position may equal the count, which appends, so with three items 4 is the first
    // index refused at the upper end. Inserting zero copies is refused as well.
    EXPECT_FALSE(list.InsertAt(4, 9));
    EXPECT_FALSE(list.InsertAt(-1, 9));
    EXPECT_FALSE(list.InsertAt(0, 9, 0));
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_FALSE(list.SetAt(3, 9));
    // No item has this value, so the check after the failed read shows that the output was left
    // untouched.
    int out = 42;
    EXPECT_FALSE(list.TryGetAt(3, out));
    EXPECT_EQ(out, 42);
    EXPECT_FALSE(list.Remove(7));
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3}));

    EXPECT_TRUE(list.InsertAt(3, 4));
    EXPECT_TRUE(list.InsertAt(0, 0, 2));
    EXPECT_EQ(Items(list), (std::vector<int>{0, 0, 1, 2, 3, 4}));
    // Removes two items from index 1, the second 0 and the 1, leaving 0, 2, 3, 4. The steps below
    // turn the first into 7 and drop the 3, which gives 7, 2, 4.
    EXPECT_TRUE(list.RemoveAt(1, 2));
    EXPECT_TRUE(list.SetAt(0, 7));
    EXPECT_TRUE(list.TryGetAt(1, out));
    EXPECT_EQ(out, 2);
    EXPECT_TRUE(list.Remove(3));
    EXPECT_EQ(Items(list), (std::vector<int>{7, 2, 4}));
}

TEST(CsListTest, AccessOutsideTheListRaisesInvalidArgument)
{
    CsList<int> empty;
    CsList<int> list{1, 2};
    EXPECT_TRUE(RaisesInvalidArg([&] { (void)empty.First(); }));
    EXPECT_TRUE(RaisesInvalidArg([&] { (void)empty.Last(); }));
    EXPECT_TRUE(RaisesInvalidArg([&] { (void)*list.end(); }));
    // A valid start with a range running past the end raises, whereas a start outside the list
    // only returns FALSE.
    EXPECT_TRUE(RaisesInvalidArg([&] { list.RemoveAt(1, 2); }));
    // A list is refused as the source of its own AddRange; the contents check below covers this
    // call and the one before.
    EXPECT_TRUE(RaisesInvalidArg([&] { list.AddRange(list); }));
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.First(), 1);
    EXPECT_EQ(list.Last(), 2);
}

TEST(CsListTest, CopyMoveAndAssignment)
{
    CsList<CString> source{"a", "b"};
    CsList<CString> copy(source);
    copy.Add("c");
    EXPECT_EQ(source.GetCount(), 2);

    CsList<CString> moved(std::move(copy));
    EXPECT_EQ(moved.GetCount(), 3);
    // A moved-from list has to be empty, which is more than the standard asks of its own types,
    // and it has to accept new items afterwards.
    EXPECT_EQ(copy.GetCount(), 0);

    CsList<CString> target{"x"};
    target = std::move(moved);
    EXPECT_EQ(target.GetCount(), 3);
    EXPECT_EQ(target.Last(), CString("c"));
    EXPECT_FALSE(moved.Any());
    moved.Add("reused");
    EXPECT_EQ(moved.GetCount(), 1);

    // The const alias selects copy assignment with source and target the same object; an
    // assignment that cleared the target first would lose the items.
    const CsList<CString>& self = target;
    target = self;
    EXPECT_EQ(target.GetCount(), 3);
    target = source;
    EXPECT_EQ(target.GetCount(), 2);
    target = {"q"};
    EXPECT_EQ(target.First(), CString("q"));
}

TEST(CsListTest, OperatorsAppend)
{
    CsList<int> a{1};
    const CsList<int> b{2, 3};
    a << b << 4;
    a += b;
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3, 4, 2, 3}));
    EXPECT_EQ(Items(b + CsList<int>{5}), (std::vector<int>{2, 3, 5}));
}

TEST(CsListTest, SearchesByValuePredicateAndCallable)
{
    // The 4 stands at indexes 1 and 3 and is the only even value, so first and last searches give
    // different answers, by value and by predicate alike.
    const CsList<int> list{3, 4, 5, 4};
    EXPECT_EQ(list.IndexOf(4), 1);
    EXPECT_EQ(list.LastIndexOf(4), 3);
    EXPECT_EQ(list.IndexOf(9), -1);
    EXPECT_EQ(list.IndexOf(&IsEven), 1);
    EXPECT_EQ(list.LastIndexOf(&IsEven), 3);
    // The cast selects the predicate overload. A null function pointer matches nothing instead of
    // being called.
    EXPECT_EQ(list.IndexOf(CsList<int>::Predicate(nullptr)), -1);
    EXPECT_TRUE(list.Contains(5));
    EXPECT_FALSE(list.Contains(CsList<int>::Predicate(nullptr)));

    EXPECT_EQ(list.FindIndex([](const int& v) { return v > 3; }), 1);
    EXPECT_EQ(list.FindLastIndex([](const int& v) { return v == 5; }), 2);
    EXPECT_EQ(list.FindIndex([](const int& v) { return v > 9; }), -1);
    const int* found = list.Find([](const int& v) { return v == 5; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, 5);
    EXPECT_EQ(list.Find([](const int&) { return FALSE; }), nullptr);

    int out = 0;
    EXPECT_TRUE(list.Find(4, out));
    EXPECT_EQ(out, 4);
    EXPECT_FALSE(list.FindLast(8, out));

    // An empty callable throws, unlike a null predicate, and does so even on an empty list, where
    // no item would ever lead to a call.
    EXPECT_THROW(list.FindIndex(CsList<int>::Matcher()), std::bad_function_call);
    EXPECT_THROW(CsList<int>().FindLastIndex(CsList<int>::Matcher()), std::bad_function_call);
}

TEST(CsListTest, NoCaseSearchFoldsTextsOnly)
{
    const CsList<CString> texts{"Alfa", "ŽLUŤOUČKÝ"};
    EXPECT_EQ(texts.IndexOfNoCase("žluťoučký"), 1);
    EXPECT_EQ(texts.IndexOf("žluťoučký"), -1);
    EXPECT_TRUE(texts.ContainsNoCase("ALFA"));
    // Items that are not texts are compared by plain equality.
    EXPECT_EQ((CsList<int>{1, 2}.IndexOfNoCase(2)), 1);
}

TEST(CsListTest, SetOperationsKeepOrder)
{
    const CsList<int> list{3, 1, 3, 2, 1};
    EXPECT_EQ(Items(list.Distinct()), (std::vector<int>{3, 1, 2}));
    // Except removes by value only and does not drop duplicates: without the 1 both 3s remain,
    // where Distinct would keep one.
    EXPECT_EQ(Items(list.Except(CsList<int>{1})), (std::vector<int>{3, 3, 2}));
    EXPECT_EQ(Items(list.Except(3)), (std::vector<int>{1, 2, 1}));
}

TEST(CsListTest, Sorts)
{
    CsList<int> list{23, 5, 11, 42};
    list.Sort();
    EXPECT_EQ(Items(list), (std::vector<int>{5, 11, 23, 42}));
    list.SortDescending();
    EXPECT_EQ(Items(list), (std::vector<int>{42, 23, 11, 5}));
    list.Sort(&CompareByLastDigit);
    EXPECT_EQ(Items(list), (std::vector<int>{11, 42, 23, 5}));

    CsList<CString> texts{"b", "a", "c"};
    texts.Sort();
    EXPECT_EQ(texts.First(), CString("a"));
    // The operands are swapped, so this typed comparison sorts in descending order.
    texts.Sort([](const CString* a, const CString* b) { return b->Compare(*a); });
    EXPECT_EQ(texts.First(), CString("c"));
}

TEST(CsListTest, IteratorsCompareAndMoveByIndex)
{
    CsList<int> list{1, 2, 3};
    auto it = list.begin();
    EXPECT_EQ(list.end() - it, 3);
    // Moves from index 0 to index 2. The decrement further down steps back to index 1 and writes
    // through the iterator, which GetAt(1) then has to see.
    it += 2;
    EXPECT_EQ(*it, 3);
    EXPECT_TRUE(list.begin() < it);
    *--it = 7;
    EXPECT_EQ(list.GetAt(1), 7);
    EXPECT_EQ(CsList<int>().begin(), CsList<int>().end());
}
