// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CArray.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

class CsBase64;

// The list every subsystem keeps its sequences in: the framework array with index-checked access that
// reports success by a flag, searching by value and by predicate, set-like operations, slicing and sorting.
// Element access outside the list (First, Last, iterator dereference) raises the framework's
// invalid-argument exception, as the array does.
template <class T> class CsList : public CArray<T, const T&>
{
    using Base = CArray<T, const T&>;

public:
    // Plain search function: non-zero for a match.
    using Predicate = BOOL (*)(const T&);
    // General search callable; calling an empty one raises std::bad_function_call.
    using Matcher = std::function<BOOL(const T&)>;
    // Three-way comparison in the manner of qsort: negative when the first element comes first.
    using CompareFunc = int (*)(const void*, const void*);
    using ElementCompareFunc = int (*)(const T*, const T*);

    template <class ListT, class RefT> class IteratorBase
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::remove_reference_t<RefT>*;
        using reference = RefT;

        IteratorBase() = default;
        IteratorBase(int index, ListT* list) : m_iIndex(index), m_pList(list) {}

        reference operator*() const { return m_pList->ElementAt(m_iIndex); }
        pointer operator->() const { return &m_pList->ElementAt(m_iIndex); }
        reference operator[](difference_type n) const { return m_pList->ElementAt(m_iIndex + static_cast<int>(n)); }

        IteratorBase& operator++()
        {
            ++m_iIndex;
            return *this;
        }
        IteratorBase operator++(int)
        {
            IteratorBase old = *this;
            ++m_iIndex;
            return old;
        }
        IteratorBase& operator--()
        {
            --m_iIndex;
            return *this;
        }
        IteratorBase operator--(int)
        {
            IteratorBase old = *this;
            --m_iIndex;
            return old;
        }
        IteratorBase& operator+=(difference_type n)
        {
            m_iIndex += static_cast<int>(n);
            return *this;
        }
        IteratorBase& operator-=(difference_type n)
        {
            m_iIndex -= static_cast<int>(n);
            return *this;
        }
        friend IteratorBase operator+(IteratorBase it, difference_type n) { return it += n; }
        friend IteratorBase operator+(difference_type n, IteratorBase it) { return it += n; }
        friend IteratorBase operator-(IteratorBase it, difference_type n) { return it -= n; }
        friend difference_type operator-(const IteratorBase& a, const IteratorBase& b)
        {
            return static_cast<difference_type>(a.m_iIndex) - b.m_iIndex;
        }

        // Iterators compare by index only, whatever list they walk.
        friend bool operator==(const IteratorBase& a, const IteratorBase& b) { return a.m_iIndex == b.m_iIndex; }
        friend auto operator<=>(const IteratorBase& a, const IteratorBase& b) { return a.m_iIndex <=> b.m_iIndex; }

    private:
        int m_iIndex = 0;
        ListT* m_pList = nullptr;
    };

    using CsListIterator = IteratorBase<CsList, T&>;
    using CsListConstIterator = IteratorBase<const CsList, const T&>;

    CsList() = default;
    CsList(const CsList& other) : Base() { Copy(other); }
    CsList(CsList&& other) noexcept : Base() { TakeOver(other); }
    CsList(std::initializer_list<T> items) : Base() { Fill(items); }
    // A byte list holding the decoded bytes of a Base64 text (include common/CsBase64.h to use it); a
    // text that is not Base64 gives an empty list.
    template <class Decoder = CsBase64>
    requires std::is_same_v<T, unsigned char>
    explicit CsList(const CString& base64) : Base()
    {
        const int size = Decoder::Decode(base64.GetString(), base64.GetLength(), nullptr);
        this->SetSize(size);
        if (size > 0)
        {
            Decoder::Decode(base64.GetString(), base64.GetLength(), this->GetData());
        }
    }
    ~CsList() override = default;

    CsList& operator=(const CsList& other)
    {
        if (this != &other)
        {
            Copy(other);
        }
        return *this;
    }
    CsList& operator=(CsList&& other) noexcept
    {
        if (this != &other)
        {
            this->RemoveAll();
            TakeOver(other);
        }
        return *this;
    }
    CsList& operator=(std::initializer_list<T> items)
    {
        Fill(items);
        return *this;
    }

    CsList& operator<<(const CsList& other)
    {
        AddRange(other);
        return *this;
    }
    CsList& operator+=(const CsList& other)
    {
        AddRange(other);
        return *this;
    }
    CsList& operator<<(const T& element)
    {
        this->Add(element);
        return *this;
    }
    CsList operator+(const CsList& other) const
    {
        CsList result(*this);
        result.AddRange(other);
        return result;
    }

    // Appending a list to itself raises the framework's invalid-argument exception.
    void AddRange(const CsList& other) { this->Append(other); }

    BOOL Any() const { return GetCount() > 0; }
    void Clear() { this->RemoveAll(); }
    int GetCount() const { return static_cast<int>(this->GetSize()); }
    BOOL IsInBoundary(int index) const { return index >= 0 && index < GetCount(); }

    T& First() { return this->ElementAt(0); }
    const T& First() const { return this->GetAt(0); }
    T& Last() { return this->ElementAt(GetCount() - 1); }
    const T& Last() const { return this->GetAt(GetCount() - 1); }

    BOOL SetAt(int index, const T& element)
    {
        if (!IsInBoundary(index))
        {
            return FALSE;
        }
        Base::SetAt(index, element);
        return TRUE;
    }

    BOOL TryGetAt(int index, T& element) const
    {
        if (!IsInBoundary(index))
        {
            return FALSE;
        }
        element = this->GetAt(index);
        return TRUE;
    }

    // Index count appends. A count below 1 inserts nothing and gives FALSE.
    BOOL InsertAt(int index, const T& element, int count = 1)
    {
        if (index < 0 || index > GetCount() || count < 1)
        {
            return FALSE;
        }
        Base::InsertAt(index, element, count);
        return TRUE;
    }

    // A start index outside the list gives FALSE; a range that runs past the end raises the framework's
    // invalid-argument exception.
    BOOL RemoveAt(int index, int count = 1)
    {
        if (!IsInBoundary(index))
        {
            return FALSE;
        }
        Base::RemoveAt(index, count);
        return TRUE;
    }

    BOOL Remove(const T& element)
    {
        const int index = FindItemIndex(element, FALSE);
        if (!IsInBoundary(index))
        {
            return FALSE;
        }
        Base::RemoveAt(index, 1);
        return TRUE;
    }

    int IndexOf(const T& element) const { return FindItemIndex(element, FALSE); }
    int LastIndexOf(const T& element) const { return FindItemIndex(element, TRUE); }
    int IndexOf(Predicate predicate) const { return FindItemIndex(predicate, FALSE); }
    int LastIndexOf(Predicate predicate) const { return FindItemIndex(predicate, TRUE); }
    BOOL Contains(const T& element) const { return IsInBoundary(IndexOf(element)); }
    BOOL Contains(Predicate predicate) const { return IsInBoundary(IndexOf(predicate)); }

    // Texts compare without regard to letter case; other element types compare as IndexOf does.
    int IndexOfNoCase(const T& element) const
    {
        if constexpr (std::is_same_v<T, CString>)
        {
            for (int i = 0; i < GetCount(); ++i)
            {
                if (this->GetAt(i).CompareNoCase(element) == 0)
                {
                    return i;
                }
            }
            return -1;
        }
        else
        {
            return IndexOf(element);
        }
    }
    BOOL ContainsNoCase(const T& element) const { return IsInBoundary(IndexOfNoCase(element)); }

    // An empty callable raises std::bad_function_call, even on an empty list.
    int FindIndex(const Matcher& matcher) const
    {
        CheckCallable(matcher);
        return FindItemIndexBy([&matcher](const T& item) { return matcher(item) != 0; }, FALSE);
    }
    int FindLastIndex(const Matcher& matcher) const
    {
        CheckCallable(matcher);
        return FindItemIndexBy([&matcher](const T& item) { return matcher(item) != 0; }, TRUE);
    }

    // Null when nothing matches. The pointer is valid until the list changes.
    T* Find(const Matcher& matcher)
    {
        const int index = FindIndex(matcher);
        return index < 0 ? nullptr : &this->ElementAt(index);
    }
    const T* Find(const Matcher& matcher) const
    {
        const int index = FindIndex(matcher);
        return index < 0 ? nullptr : &this->GetAt(index);
    }
    BOOL Find(const T& element, T& found) const { return TryGetAt(IndexOf(element), found); }
    BOOL FindLast(const T& element, T& found) const { return TryGetAt(LastIndexOf(element), found); }

    // Each value kept at its first occurrence, in list order.
    CsList Distinct() const
    {
        CsList result;
        for (int i = 0; i < GetCount(); ++i)
        {
            if (!result.Contains(this->GetAt(i)))
            {
                result.Add(this->GetAt(i));
            }
        }
        return result;
    }

    // The elements the other list does not contain; repeated elements stay repeated.
    CsList Except(const CsList& other) const
    {
        CsList result;
        for (int i = 0; i < GetCount(); ++i)
        {
            if (!other.Contains(this->GetAt(i)))
            {
                result.Add(this->GetAt(i));
            }
        }
        return result;
    }
    CsList Except(const T& element) const { return Except(CsList{element}); }

    // n is clamped to 0 up to the count.
    CsList Skip(int n) const
    {
        CsList result;
        for (int i = Clamp(n); i < GetCount(); ++i)
        {
            result.Add(this->GetAt(i));
        }
        return result;
    }
    CsList Take(int n) const
    {
        CsList result;
        const int k = Clamp(n);
        for (int i = 0; i < k; ++i)
        {
            result.Add(this->GetAt(i));
        }
        return result;
    }

    void Sort()
    {
        std::sort(this->GetData(), this->GetData() + GetCount(), [](const T& a, const T& b) { return a < b; });
    }
    void SortDescending()
    {
        std::sort(this->GetData(), this->GetData() + GetCount(), [](const T& a, const T& b) { return b < a; });
    }
    // The function receives pointers to two elements.
    void Sort(CompareFunc compare)
    {
        std::sort(this->GetData(), this->GetData() + GetCount(),
                  [compare](const T& a, const T& b) { return compare(&a, &b) < 0; });
    }
    void Sort(ElementCompareFunc compare)
    {
        std::sort(this->GetData(), this->GetData() + GetCount(),
                  [compare](const T& a, const T& b) { return compare(&a, &b) < 0; });
    }

    CsListIterator begin() { return CsListIterator(0, this); }
    CsListIterator end() { return CsListIterator(GetCount(), this); }
    CsListConstIterator begin() const { return CsListConstIterator(0, this); }
    CsListConstIterator end() const { return CsListConstIterator(GetCount(), this); }

protected:
    int FindItemIndex(const T& element, BOOL reverse) const
    {
        return FindItemIndexBy([&element](const T& item) { return item == element; }, reverse);
    }
    int FindItemIndex(Predicate predicate, BOOL reverse) const
    {
        if (predicate == nullptr)
        {
            return -1;
        }
        return FindItemIndexBy([predicate](const T& item) { return predicate(item) != 0; }, reverse);
    }

private:
    template <class Match> int FindItemIndexBy(Match match, BOOL reverse) const
    {
        const int count = GetCount();
        for (int n = 0; n < count; ++n)
        {
            const int i = reverse ? count - 1 - n : n;
            if (match(this->GetAt(i)))
            {
                return i;
            }
        }
        return -1;
    }

    static void CheckCallable(const Matcher& matcher)
    {
        if (!matcher)
        {
            throw std::bad_function_call();
        }
    }

    int Clamp(int n) const { return std::clamp(n, 0, GetCount()); }

    void Copy(const CsList& other)
    {
        this->RemoveAll();
        this->SetSize(other.GetSize());
        for (int i = 0; i < other.GetCount(); ++i)
        {
            this->ElementAt(i) = other.GetAt(i);
        }
    }

    void Fill(std::initializer_list<T> items)
    {
        this->RemoveAll();
        this->SetSize(static_cast<INT_PTR>(items.size()));
        int i = 0;
        for (const T& item : items)
        {
            this->ElementAt(i++) = item;
        }
    }

    // Takes the other list's storage, size, allocated size and growth step; the other list ends empty with
    // growth step 0. Expects this list's storage to be empty already.
    void TakeOver(CsList& other) noexcept
    {
        this->m_pData = std::exchange(other.m_pData, nullptr);
        this->m_nSize = std::exchange(other.m_nSize, 0);
        this->m_nMaxSize = std::exchange(other.m_nMaxSize, 0);
        this->m_nGrowBy = std::exchange(other.m_nGrowBy, 0);
    }
};
