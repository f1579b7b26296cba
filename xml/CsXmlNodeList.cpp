// SPDX-License-Identifier: MIT
#include "xml/CsXmlNodeList.h"

#include "platform/CException.h"

// Leaves copying, moving and assignment to the CsList base, as the class has no state of its own,
// and adds three reads: one raises for a bad index, the other two answer an empty list with an
// empty handle.
CsXmlNodeList::CsXmlNodeList() = default;

CsXmlNodeList::CsXmlNodeList(const CsXmlNodeList& other) : CsList<CsXmlNodePtr>(other) {}

CsXmlNodeList::CsXmlNodeList(CsXmlNodeList&& other) noexcept : CsList<CsXmlNodePtr>(std::move(other)) {}

CsXmlNodeList::~CsXmlNodeList() = default;

CsXmlNodeList& CsXmlNodeList::operator=(const CsXmlNodeList& other)
{
    CsList<CsXmlNodePtr>::operator=(other);
    return *this;
}

CsXmlNodeList& CsXmlNodeList::operator=(CsXmlNodeList&& other) noexcept
{
    CsList<CsXmlNodePtr>::operator=(std::move(other));
    return *this;
}

CsXmlNodePtr CsXmlNodeList::GetNode(int index) const
{
    if (!IsInBoundary(index))
    {
        AfxThrowInvalidArgException();
    }
    return GetAt(index);
}

CsXmlNodePtr CsXmlNodeList::GetFirstNode() const
{
    return GetCount() > 0 ? GetAt(0) : CsXmlNodePtr();
}

CsXmlNodePtr CsXmlNodeList::GetLastNode() const
{
    // With three nodes this reads index 2; the count test keeps an empty list from asking for
    // index -1.
    return GetCount() > 0 ? GetAt(GetCount() - 1) : CsXmlNodePtr();
}
