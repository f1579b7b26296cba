// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlNamedNodeMap.h"

#include "viewer/xml/CsXmlAttribute.h"
#include "viewer/xml/detail/CsXmlLib.h"

namespace CsXml
{
namespace
{
xmlAttrPtr FirstAttribute(const detail::CsNodeRef& ref)
{
    if (ref.pNode == nullptr || !ref.pCore)
    {
        detail::Throw(48, E_POINTER);
    }
    return ref.pNode->type == XML_ELEMENT_NODE ? ref.pNode->properties : nullptr;
}
} // namespace

CsXmlNamedNodeMap::CsXmlNamedNodeMap(const detail::CsNodeRef& ref)
    : m_hNode(std::make_unique<detail::CsNodeRefHolder>(ref))
{
}

CsXmlNamedNodeMap::CsXmlNamedNodeMap(CsXmlNamedNodeMap&& other) noexcept = default;

CsXmlNamedNodeMap::~CsXmlNamedNodeMap() = default;

long CsXmlNamedNodeMap::GetLength()
{
    long count = 0;
    for (xmlAttrPtr attr = FirstAttribute(m_hNode->Get()); attr != nullptr; attr = attr->next)
    {
        ++count;
    }
    return count;
}

std::shared_ptr<CsXmlNode> CsXmlNamedNodeMap::GetItem(long index)
{
    long i = 0;
    for (xmlAttrPtr attr = FirstAttribute(m_hNode->Get()); attr != nullptr; attr = attr->next, ++i)
    {
        if (i == index)
        {
            return std::make_shared<CsXmlAttribute>(
                detail::CsNodeRef{m_hNode->Get().pCore, reinterpret_cast<xmlNodePtr>(attr)});
        }
    }
    return {};
}

std::shared_ptr<CsXmlNode> CsXmlNamedNodeMap::GetNamedItem(const CString& name)
{
    for (xmlAttrPtr attr = FirstAttribute(m_hNode->Get()); attr != nullptr; attr = attr->next)
    {
        auto node = std::make_shared<CsXmlAttribute>(
            detail::CsNodeRef{m_hNode->Get().pCore, reinterpret_cast<xmlNodePtr>(attr)});
        if (node->GetNodeName() == name)
        {
            return node;
        }
    }
    return {};
}
} // namespace CsXml
