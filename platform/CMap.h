// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CArchive.h"
#include "platform/CArray.h"
#include "platform/CException.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

// An iteration position of the framework's collections: opaque, null at the end.
struct PositionTag;
using POSITION = PositionTag*;
// A start marker distinct from null, which means the end. GetNextAssoc recognises it and looks up
// the first entry then, so it must not be dereferenced as an entry.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(-1L))

// Hash of a map key: texts by their bytes, everything else through std::hash.
template <class ARG_KEY> UINT HashKey(ARG_KEY key)
{
    using Key = std::remove_cvref_t<ARG_KEY>;
    // Decided at compile time: a key type that converts to LPCSTR is hashed by content, so equal
    // texts at different addresses share a bucket.
    if constexpr (std::is_convertible_v<Key, LPCSTR>)
    {
        UINT hash = 0;
        // A null text hashes to 0, like an empty one.
        for (LPCSTR p = static_cast<LPCSTR>(key); p != nullptr && *p != '\0'; ++p)
        {
            // Equals hash * 33 + byte, wrapping on overflow. Example: "ab" gives 97, then 97 * 33
            // + 98 = 3299; with 17 buckets that is bucket 1. The cast keeps bytes above 127 from
            // being added as negative numbers.
            hash = (hash << 5) + hash + static_cast<unsigned char>(*p);
        }
        return hash;
    }
    else
    {
        // Where std::hash yields more bits than UINT holds, the upper ones are dropped.
        return static_cast<UINT>(std::hash<Key>{}(key));
    }
}

// The framework's hash map. Iteration (GetStartPosition, GetNextAssoc) walks the buckets in order, and each bucket
// from its newest entry; the order is stable as long as the map is not changed.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap : public CObject
{
public:
    // The block size is accepted and ignored; each entry is a separate allocation.
    explicit CMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    // The map owns its entries through raw pointers, so a member-wise copy would delete them
    // twice.
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0 ? TRUE : FALSE; }

    // A missing key leaves rValue untouched and, unlike operator[], adds nothing.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const CAssoc* pAssoc = Find(key);
        if (pAssoc == nullptr)
        {
            return FALSE;
        }
        rValue = pAssoc->value;
        return TRUE;
    }

    // The value of key, inserted value-initialised when missing.
    VALUE& operator[](ARG_KEY key)
    {
        if (CAssoc* pAssoc = Find(key))
        {
            return pAssoc->value;
        }
        // The buckets are created on the first insertion, so a map that stays empty allocates no
        // table. This must come before the modulo below, which would otherwise divide by zero.
        if (m_buckets.empty())
        {
            InitHashTable(m_nHashTableSize);
        }
        const UINT nBucket = HashKey<ARG_KEY>(key) % static_cast<UINT>(m_buckets.size());
        // The new entry goes to the head of its chain and points to the former head. Entries do
        // not move in memory, so the returned reference stays valid through later insertions and
        // InitHashTable, until this entry is removed.
        auto* pAssoc = new CAssoc{m_buckets[nBucket], nBucket, KEY(key), VALUE()};
        m_buckets[nBucket] = pAssoc;
        ++m_nCount;
        return pAssoc->value;
    }

    // An existing key has its value replaced; the count grows only for a new key.
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_buckets.empty())
        {
            return FALSE;
        }
        // ppPrev is the address of the pointer that leads to the current entry: first the bucket
        // itself, then the pNext of the entry before. Unlinking therefore needs no special case
        // for the head of a chain.
        CAssoc** ppPrev = &m_buckets[HashKey<ARG_KEY>(key) % static_cast<UINT>(m_buckets.size())];
        for (CAssoc* pAssoc = *ppPrev; pAssoc != nullptr; ppPrev = &pAssoc->pNext, pAssoc = pAssoc->pNext)
        {
            if (pAssoc->key == key)
            {
                *ppPrev = pAssoc->pNext;
                delete pAssoc;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }

    void RemoveAll()
    {
        for (CAssoc*& pHead : m_buckets)
        {
            while (pHead != nullptr)
            {
                // The successor is read before the entry that holds it is deleted.
                CAssoc* pNext = pHead->pNext;
                delete pHead;
                pHead = pNext;
            }
        }
        // The table is dropped but m_nHashTableSize is kept, so the next insertion builds one of
        // the same size.
        m_buckets.clear();
        m_nCount = 0;
    }

    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }

    // Returns the entry at rNextPosition and advances it; null after the last entry.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        const CAssoc* pAssoc = reinterpret_cast<const CAssoc*>(rNextPosition);
        if (pAssoc == nullptr)
        {
            AfxThrowInvalidArgException();
        }
        if (rNextPosition == BEFORE_START_POSITION)
        {
            // Resolves the start marker to the head of the first bucket in use.
            pAssoc = FirstFrom(0);
        }
        // The successor is the next entry in the chain or else the head of the next bucket in use;
        // null ends the iteration. It is fixed before the outputs are written, so the entry just
        // returned may be removed without leaving rNextPosition dangling.
        const CAssoc* pNext = pAssoc->pNext != nullptr ? pAssoc->pNext : FirstFrom(pAssoc->nBucket + 1);
        rNextPosition = reinterpret_cast<POSITION>(const_cast<CAssoc*>(pNext));
        rKey = pAssoc->key;
        rValue = pAssoc->value;
    }

    UINT GetHashTableSize() const { return m_nHashTableSize; }

    // Sets the bucket count; existing entries are placed anew.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
    {
        (void)bAllocNow;
        // Zero buckets would make every modulo by the table size divide by zero.
        if (hashSize == 0)
        {
            AfxThrowInvalidArgException();
        }
        // The old table is moved aside, and its entries are relinked into the new one without
        // being reallocated. The count does not change.
        std::vector<CAssoc*> old;
        old.swap(m_buckets);
        m_nHashTableSize = hashSize;
        m_buckets.assign(hashSize, nullptr);
        for (CAssoc* pHead : old)
        {
            while (pHead != nullptr)
            {
                CAssoc* pNext = pHead->pNext;
                // nBucket must follow the new size, because GetNextAssoc uses it to find the next
                // bucket. Example: hash 3299 moves from bucket 1 of 17 to bucket 4 of 5. Adding at
                // the head reverses the order of entries that stay together.
                pHead->nBucket = HashKey<ARG_KEY>(pHead->key) % hashSize;
                pHead->pNext = m_buckets[pHead->nBucket];
                m_buckets[pHead->nBucket] = pHead;
                pHead = pNext;
            }
        }
    }

    // The entry count (WriteCount), then each key and its value (SerializeElements) in iteration order.
    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring())
        {
            // Loading relies on this count to know how many pairs follow, so m_nCount must match
            // the entries linked in the buckets.
            ar.WriteCount(static_cast<ULONGLONG>(m_nCount));
            for (UINT b = 0; b < m_buckets.size(); ++b)
            {
                for (CAssoc* pAssoc = m_buckets[b]; pAssoc != nullptr; pAssoc = pAssoc->pNext)
                {
                    SerializeElements<KEY>(ar, &pAssoc->key, 1);
                    SerializeElements<VALUE>(ar, &pAssoc->value, 1);
                }
            }
        }
        else
        {
            // Loading does not clear the map first: the pairs join the existing entries, and an
            // equal key takes the loaded value.
            for (ULONGLONG n = ar.ReadCount(); n > 0; --n)
            {
                KEY key{};
                VALUE value{};
                SerializeElements<KEY>(ar, &key, 1);
                SerializeElements<VALUE>(ar, &value, 1);
                SetAt(key, value);
            }
        }
    }

private:
    // One entry, owned by the map and linked into exactly one chain. nBucket is the index of that
    // chain, stored so that iteration need not hash the key again.
    struct CAssoc
    {
        CAssoc* pNext;
        UINT nBucket;
        KEY key;
        VALUE value;
    };

    CAssoc* Find(ARG_KEY key) const
    {
        // Before the first insertion and after RemoveAll there is no table, and the modulo below
        // must not run.
        if (m_buckets.empty())
        {
            return nullptr;
        }
        for (CAssoc* pAssoc = m_buckets[HashKey<ARG_KEY>(key) % static_cast<UINT>(m_buckets.size())]; pAssoc != nullptr;
             pAssoc = pAssoc->pNext)
        {
            if (pAssoc->key == key)
            {
                return pAssoc;
            }
        }
        return nullptr;
    }

    // The head of the first non-empty bucket from nBucket on. An index past the last bucket is
    // allowed and gives null, which ends an iteration.
    const CAssoc* FirstFrom(UINT nBucket) const
    {
        for (UINT b = nBucket; b < m_buckets.size(); ++b)
        {
            if (m_buckets[b] != nullptr)
            {
                return m_buckets[b];
            }
        }
        return nullptr;
    }

    std::vector<CAssoc*> m_buckets;
    // The bucket count to use when the table is next built. Insertions do not enlarge it, so
    // chains lengthen as the map grows: 1700 entries average 100 per bucket. Call InitHashTable
    // with a larger size for big maps.
    UINT m_nHashTableSize = 17;
    INT_PTR m_nCount = 0;
};

// The framework's map of texts to texts.
class CMapStringToString : public CMap<CString, LPCSTR, CString, LPCSTR>
{
};
