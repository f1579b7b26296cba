// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CArchive.h"
#include "platform/CException.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

// Element serialization of the framework's collections: arithmetic and other trivially copyable types bit-wise (as
// the framework does), everything else through the archive's << and >> operators. Overload for an element type that
// needs its own form.
template <class TYPE> void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    if constexpr (std::is_trivially_copyable_v<TYPE>)
    {
        const std::size_t bytes = static_cast<std::size_t>(nCount) * sizeof(TYPE);
        if (ar.IsStoring())
        {
            ar.Write(pElements, static_cast<UINT>(bytes));
        }
        else if (ar.Read(pElements, static_cast<UINT>(bytes)) != bytes)
        {
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        }
    }
    else if constexpr (requires(CArchive& a, TYPE& t) {
                           a << t;
                           a >> t;
                       })
    {
        for (INT_PTR i = 0; i < nCount; ++i)
        {
            if (ar.IsStoring())
            {
                ar << pElements[i];
            }
            else
            {
                ar >> pElements[i];
            }
        }
    }
    else
    {
        // Element types without an archive form (handles, shared pointers, records) cannot be archived;
        // the array's Serialize is virtual, so it is compiled for them all the same.
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    }
}

// The framework's dynamic array: a contiguous block that grows by a step (SetSize's nGrowBy; by default an eighth of
// the size, at least 4 and at most 1024 elements). Element access outside 0 to GetSize() - 1 raises
// CInvalidArgException, as do negative sizes and counts. Elements are value-initialised when the array grows.
template <class TYPE, class ARG_TYPE = const TYPE&> class CArray : public CObject
{
public:
    CArray() = default;
    CArray(const CArray& src) : CObject() { Copy(src); }
    CArray& operator=(const CArray& src)
    {
        Copy(src);
        return *this;
    }
    ~CArray() override { RemoveAll(); }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0 ? TRUE : FALSE; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    // nGrowBy -1 keeps the current step; 0 is the default step.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nNewSize < 0)
        {
            AfxThrowInvalidArgException();
        }
        if (nGrowBy >= 0)
        {
            m_nGrowBy = nGrowBy;
        }
        if (nNewSize == 0)
        {
            Destroy(0, m_nSize);
            ::operator delete(m_pData);
            m_pData = nullptr;
            m_nSize = m_nMaxSize = 0;
            return;
        }
        if (nNewSize <= m_nMaxSize)
        {
            if (nNewSize > m_nSize)
            {
                Construct(m_nSize, nNewSize);
            }
            else
            {
                Destroy(nNewSize, m_nSize);
            }
            m_nSize = nNewSize;
            return;
        }
        INT_PTR growBy = m_nGrowBy;
        if (growBy == 0)
        {
            growBy = std::clamp<INT_PTR>(m_nSize / 8, 4, 1024);
        }
        const INT_PTR newMax =
            m_pData == nullptr ? std::max(m_nGrowBy, nNewSize) : std::max(m_nMaxSize + growBy, nNewSize);
        if (static_cast<std::size_t>(newMax) > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(TYPE))
        {
            AfxThrowMemoryException();
        }
        Reallocate(newMax);
        Construct(m_nSize, nNewSize);
        m_nSize = nNewSize;
    }

    void FreeExtra()
    {
        if (m_nSize != m_nMaxSize)
        {
            if (m_nSize == 0)
            {
                ::operator delete(m_pData);
                m_pData = nullptr;
                m_nMaxSize = 0;
            }
            else
            {
                Reallocate(m_nSize);
            }
        }
    }

    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(INT_PTR nIndex) const
    {
        CheckIndex(nIndex);
        return m_pData[nIndex];
    }
    TYPE& GetAt(INT_PTR nIndex)
    {
        CheckIndex(nIndex);
        return m_pData[nIndex];
    }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement)
    {
        CheckIndex(nIndex);
        m_pData[nIndex] = newElement;
    }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    // Grows the array to nIndex + 1 when needed.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
        {
            AfxThrowInvalidArgException();
        }
        // A copy first: newElement may live in this array's storage, which growing moves.
        TYPE value(newElement);
        if (nIndex >= m_nSize)
        {
            SetSize(nIndex + 1, -1);
        }
        m_pData[nIndex] = std::move(value);
    }

    // The new element's index.
    INT_PTR Add(ARG_TYPE newElement)
    {
        const INT_PTR nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }

    // The index of the first appended element. Appending an array to itself raises CInvalidArgException.
    INT_PTR Append(const CArray& src)
    {
        if (this == &src)
        {
            AfxThrowInvalidArgException();
        }
        const INT_PTR nOldSize = m_nSize;
        SetSize(m_nSize + src.m_nSize);
        for (INT_PTR i = 0; i < src.m_nSize; ++i)
        {
            m_pData[nOldSize + i] = src.m_pData[i];
        }
        return nOldSize;
    }

    void Copy(const CArray& src)
    {
        if (this != &src)
        {
            SetSize(src.m_nSize);
            for (INT_PTR i = 0; i < src.m_nSize; ++i)
            {
                m_pData[i] = src.m_pData[i];
            }
        }
    }

    // Inserts nCount copies before nIndex; an index at or past the end grows the array to nIndex + nCount.
    // A negative index or a count below 1 raises CInvalidArgException.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount <= 0)
        {
            AfxThrowInvalidArgException();
        }
        TYPE value(newElement);
        if (nIndex >= m_nSize)
        {
            SetSize(nIndex + nCount, -1);
        }
        else
        {
            const INT_PTR nOldSize = m_nSize;
            SetSize(m_nSize + nCount, -1);
            std::move_backward(m_pData + nIndex, m_pData + nOldSize, m_pData + nOldSize + nCount);
        }
        for (INT_PTR i = 0; i < nCount; ++i)
        {
            m_pData[nIndex + i] = value;
        }
    }

    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (pNewArray == nullptr || nStartIndex < 0)
        {
            AfxThrowInvalidArgException();
        }
        if (pNewArray->GetSize() > 0)
        {
            const CArray copy(*pNewArray);
            InsertAt(nStartIndex, copy.GetAt(0), copy.GetSize());
            for (INT_PTR i = 1; i < copy.GetSize(); ++i)
            {
                m_pData[nStartIndex + i] = copy.m_pData[i];
            }
        }
    }

    // Removes nCount elements from nIndex; a range that leaves the array raises CInvalidArgException.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        if (nIndex < 0 || nCount < 0 || nIndex > m_nSize || nCount > m_nSize - nIndex)
        {
            AfxThrowInvalidArgException();
        }
        std::move(m_pData + nIndex + nCount, m_pData + m_nSize, m_pData + nIndex);
        Destroy(m_nSize - nCount, m_nSize);
        m_nSize -= nCount;
    }

    // The element count (WriteCount), then the elements (SerializeElements).
    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring())
        {
            ar.WriteCount(static_cast<ULONGLONG>(m_nSize));
            SerializeElements<TYPE>(ar, m_pData, m_nSize);
            return;
        }
        const ULONGLONG count = ar.ReadCount();
        if (count > static_cast<ULONGLONG>(PTRDIFF_MAX) / sizeof(TYPE))
        {
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        }
        // The count comes from the file: grow in steps, so that a corrupt count ends at the end of the data rather
        // than in one huge allocation.
        constexpr INT_PTR kStep = 1 << 16;
        SetSize(0, -1);
        for (INT_PTR done = 0; done < static_cast<INT_PTR>(count);)
        {
            const INT_PTR n = std::min<INT_PTR>(kStep, static_cast<INT_PTR>(count) - done);
            SetSize(done + n, -1);
            SerializeElements<TYPE>(ar, m_pData + done, n);
            done += n;
        }
    }

protected:
    TYPE* m_pData = nullptr;
    INT_PTR m_nSize = 0;
    INT_PTR m_nMaxSize = 0;
    INT_PTR m_nGrowBy = 0;

private:
    void CheckIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nSize)
        {
            AfxThrowInvalidArgException();
        }
    }

    void Construct(INT_PTR from, INT_PTR to)
    {
        for (INT_PTR i = from; i < to; ++i)
        {
            ::new (static_cast<void*>(m_pData + i)) TYPE();
        }
    }

    void Destroy(INT_PTR from, INT_PTR to)
    {
        for (INT_PTR i = from; i < to; ++i)
        {
            m_pData[i].~TYPE();
        }
    }

    void Reallocate(INT_PTR newMax)
    {
        TYPE* pNew = static_cast<TYPE*>(::operator new(static_cast<std::size_t>(newMax) * sizeof(TYPE)));
        for (INT_PTR i = 0; i < m_nSize; ++i)
        {
            ::new (static_cast<void*>(pNew + i)) TYPE(std::move(m_pData[i]));
            m_pData[i].~TYPE();
        }
        ::operator delete(m_pData);
        m_pData = pNew;
        m_nMaxSize = newMax;
    }
};

// The framework's array of strings.
class CStringArray : public CArray<CString, const CString&>
{
public:
    using CArray<CString, const CString&>::Add;
    INT_PTR Add(LPCSTR psz) { return CArray<CString, const CString&>::Add(CString(psz)); }
};

// The framework's array of bytes: archived as a count, then the bytes.
using CByteArray = CArray<BYTE, BYTE>;
