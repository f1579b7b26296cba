// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "xml/CsXmlNodePtr.h"
#include "xml/MarkoraExport.h"

// The nodes an XPath selection found, as handles: the list holds one reference on each node, and
// clearing or destroying it releases them. Searching, de-duplicating and sorting compare the handles'
// raw pointers, so two entries are equal when they hold the same node object and sort by its address.
class MARKORA_API CsXmlNodeList : public CsList<CsXmlNodePtr>
{
public:
    CsXmlNodeList();
    CsXmlNodeList(const CsXmlNodeList& other);
    CsXmlNodeList(CsXmlNodeList&& other) noexcept;
    ~CsXmlNodeList() override;

    CsXmlNodeList& operator=(const CsXmlNodeList& other);
    CsXmlNodeList& operator=(CsXmlNodeList&& other) noexcept;

    // A new handle on the node at index; outside 0 to GetCount() - 1 raises CInvalidArgException.
    CsXmlNodePtr GetNode(int index) const;
    // Empty handles for an empty list; these never raise.
    CsXmlNodePtr GetFirstNode() const;
    CsXmlNodePtr GetLastNode() const;
};
