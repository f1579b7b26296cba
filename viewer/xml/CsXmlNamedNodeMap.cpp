// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlNamedNodeMap.h"

#include "viewer/xml/CsXmlAttribute.h"
#include "viewer/xml/detail/CsXmlLib.h"

#include <vector>

namespace CsXml
{
namespace
{
// The attribute node standing for a namespace declaration of an element: "xmlns" or "xmlns:prefix"
// with the URI as its text. Made once per declaration and kept by the core.
xmlNodePtr DeclarationNode(detail::CsXmlDocCore& core, const xmlNs* ns)
{
    const CString uri = detail::FromXml(ns->href);
    auto found = core.m_mapNsDeclarations.find(ns);
    if (found != core.m_mapNsDeclarations.end() && detail::GetContentText(found->second) == uri)
    {
        return found->second;
    }
    CString name("xmlns");
    if (ns->prefix != nullptr)
    {
        name += ":" + detail::FromXml(ns->prefix);
    }
    xmlAttrPtr attr = xmlNewDocProp(core.GetDoc(), detail::X(name), detail::X(uri));
    if (attr == nullptr)
    {
        detail::Throw(48, E_OUTOFMEMORY);
    }
    auto* node = reinterpret_cast<xmlNodePtr>(attr);
    core.AdoptOrphan(node);
    core.m_mapNsDeclarations[ns] = node;
    return node;
}

// The attributes of an element as the map shows them: its namespace declarations first, then its
// other attributes, each in document order. Nothing for other nodes.
std::vector<xmlNodePtr> Items(const detail::CsNodeRef& ref)
{
    if (ref.pNode == nullptr || !ref.pCore)
    {
        detail::Throw(48, E_POINTER);
    }
    std::vector<xmlNodePtr> items;
    if (ref.pNode->type != XML_ELEMENT_NODE)
    {
        return items;
    }
    for (const xmlNs* ns = ref.pNode->nsDef; ns != nullptr; ns = ns->next)
    {
        items.push_back(DeclarationNode(*ref.pCore, ns));
    }
    for (xmlAttrPtr attr = ref.pNode->properties; attr != nullptr; attr = attr->next)
    {
        items.push_back(reinterpret_cast<xmlNodePtr>(attr));
    }
    return items;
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
    return static_cast<long>(Items(m_hNode->Get()).size());
}

std::shared_ptr<CsXmlNode> CsXmlNamedNodeMap::GetItem(long index)
{
    const std::vector<xmlNodePtr> items = Items(m_hNode->Get());
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
    {
        return {};
    }
    return std::make_shared<CsXmlAttribute>(detail::CsNodeRef{m_hNode->Get().pCore, items[static_cast<std::size_t>(index)]});
}

std::shared_ptr<CsXmlNode> CsXmlNamedNodeMap::GetNamedItem(const CString& name)
{
    for (xmlNodePtr item : Items(m_hNode->Get()))
    {
        auto node = std::make_shared<CsXmlAttribute>(detail::CsNodeRef{m_hNode->Get().pCore, item});
        if (node->GetNodeName() == name)
        {
            return node;
        }
    }
    return {};
}
} // namespace CsXml
