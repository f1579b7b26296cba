// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocBase.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "isdoc/model/CsIsDocFillerBase.h"

#include <charconv>

// Helpers shared by the model's value classes; nothing outside isdoc/model includes this header.

// 1 when parent is an object of the given fragment kind; an absent parent is never one.
// The number a reference key stands for: the key's value when it is a whole number that fits a LONG, else 0.
inline LONG KeyNumber(const CString& key)
{
    LONG value = 0;
    const char* begin = key.GetString();
    const char* end = begin + key.GetLength();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && !key.IsEmpty() ? value : 0;
}

// The key of a reference given by its number.
inline CString KeyOfNumber(LONG value)
{
    CString key;
    key.Format("%d", static_cast<int>(value));
    return key;
}

inline int IsFragmentOf(CsIsDocBase* parent, int fragmentType)
{
    return parent != nullptr && parent->GetFragmentType() == fragmentType ? 1 : 0;
}

// A new list owned by owner that holds a copy of every element of source, so that a copied object
// owns its own elements instead of re-linking those of its source. The owner is set before the
// elements are added because some elements (batches) accept no other parent.
template <class ListPtr> ListPtr CopyListOwnedBy(const ListPtr& source, CsIsDocBase* owner)
{
    ListPtr copy;
    copy->SetParent(owner);
    copy->AddClonesOf(*source);
    return copy;
}
