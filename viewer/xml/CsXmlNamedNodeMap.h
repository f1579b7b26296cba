// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/xml/CsXmlNode.h"
#include "viewer/xml/detail/CsNodeRefHolder.h"

namespace CsXml
{
// The attributes of an element, by index or by name; empty for other nodes. All failures are code 48.
class CsXmlNamedNodeMap
{
public:
    explicit CsXmlNamedNodeMap(const detail::CsNodeRef& ref);
    CsXmlNamedNodeMap(CsXmlNamedNodeMap&& other) noexcept;
    virtual ~CsXmlNamedNodeMap();

    long GetLength();
    // Empty for an index outside 0 to GetLength() - 1.
    std::shared_ptr<CsXmlNode> GetItem(long index);
    // Empty when there is no such attribute.
    std::shared_ptr<CsXmlNode> GetNamedItem(const CString& name);

private:
    std::unique_ptr<detail::CsNodeRefHolder> m_hNode;
};
} // namespace CsXml
