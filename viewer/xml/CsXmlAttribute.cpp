// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlAttribute.h"

#include "viewer/xml/detail/CsXmlLib.h"

namespace CsXml
{
// Presents a held node reference as an attribute: the constructor stores it, the accessors read it
// back, and the name is given only after RequireNode(25).
CsXmlAttribute::CsXmlAttribute(const detail::CsNodeRef& ref) : m_hNode(ref) {}

CsXmlAttribute::~CsXmlAttribute() = default;

CString CsXmlAttribute::GetName()
{
    RequireNode(25);
    return GetNodeName();
}

_xmlNode* CsXmlAttribute::GetComNode()
{
    return m_hNode.Get().pNode;
}

const detail::CsNodeRef& CsXmlAttribute::GetNodeRef() const
{
    return m_hNode.Get();
}
} // namespace CsXml
