// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlText.h"

#include "viewer/xml/detail/CsXmlDocCore.h"

namespace CsXml
{
// Copies the given node reference into a holder, from which both overrides answer with the node or
// the whole reference.
CsXmlText::CsXmlText(const detail::CsNodeRef& ref) : m_hNode(ref) {}

CsXmlText::~CsXmlText() = default;

_xmlNode* CsXmlText::GetComNode()
{
    return m_hNode.Get().pNode;
}

const detail::CsNodeRef& CsXmlText::GetNodeRef() const
{
    return m_hNode.Get();
}
} // namespace CsXml
