// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlElement.h"

#include "viewer/xml/CsXmlAttribute.h"
#include "viewer/xml/detail/CsValueText.h"
#include "viewer/xml/detail/CsXmlLib.h"

#include <libxml/tree.h>

namespace CsXml
{
using detail::CsNodeRef;
using detail::Throw;

namespace
{
// The attribute of that qualified name ("p:name" through the prefix's namespace in scope).
xmlAttrPtr FindAttribute(xmlNodePtr element, const CString& name)
{
    // Find gives -1 for a name without a colon. A prefixed name is matched by the prefix text:
    // "p:id" finds an attribute whose own prefix is "p" and local name "id", not one bound to the
    // same URI under another prefix.
    const int colon = name.Find(':');
    for (xmlAttrPtr attr = element->properties; attr != nullptr; attr = attr->next)
    {
        // An unprefixed name matches only attributes in no namespace, so "id" does not find
        // "p:id".
        if (colon < 0)
        {
            if (attr->ns == nullptr && xmlStrEqual(attr->name, detail::X(name)))
            {
                return attr;
            }
        }
        else if (attr->ns != nullptr && attr->ns->prefix != nullptr &&
                 name.Left(colon) == detail::FromXml(attr->ns->prefix) &&
                 name.Mid(colon + 1) == detail::FromXml(attr->name))
        {
            return attr;
        }
    }
    return nullptr;
}
} // namespace

CsXmlElement::CsXmlElement(const CsNodeRef& ref) : m_hNode(ref) {}

CsXmlElement::~CsXmlElement() = default;

_xmlNode* CsXmlElement::GetComNode()
{
    return m_hNode.Get().pNode;
}

const CsNodeRef& CsXmlElement::GetNodeRef() const
{
    return m_hNode.Get();
}

CString CsXmlElement::GetTagName()
{
    RequireNode(19);
    return GetNodeName();
}

CString CsXmlElement::GetAttribute(const CString& name)
{
    xmlAttrPtr attr = FindAttribute(RequireNode(20), name);
    if (attr == nullptr)
    {
        Throw(20, E_INVALIDARG, CString("The element has no attribute ") + name + ".");
    }
    // The cast works because xmlAttr and xmlNode begin with the same fields in libxml2.
    return detail::GetContentText(reinterpret_cast<xmlNodePtr>(attr));
}

void CsXmlElement::SetAttribute(const CString& name, const CString& value)
{
    xmlNodePtr element = RequireNode(17);
    // xmlValidateQName returns 0 for a valid name; the second argument 0 also refuses surrounding
    // blanks. An empty name or "a:b:c" ends here with code 17.
    if (xmlValidateQName(detail::X(name), 0) != 0)
    {
        Throw(17, E_INVALIDARG, CString("The attribute name is not valid."));
    }
    // An attribute already present is rewritten through its existing node, so no second one of
    // that name is added.
    if (xmlAttrPtr attr = FindAttribute(element, name))
    {
        detail::SetContentText(*GetNodeRef().pCore, reinterpret_cast<xmlNodePtr>(attr), value);
        return;
    }
    xmlNsPtr ns = nullptr;
    CString localName = name;
    const int colon = name.Find(':');
    // For "p:id" the colon is at 1: the prefix "p" is looked up on this element and then its
    // ancestors, and "id" becomes the local name. Without a colon ns stays null and the attribute
    // is in no namespace.
    if (colon > 0)
    {
        ns = xmlSearchNs(element->doc, element, detail::X(name.Left(colon)));
        if (ns == nullptr)
        {
            Throw(17, E_INVALIDARG, CString("The attribute's prefix is not declared."));
        }
        localName = name.Mid(colon + 1);
    }
    if (xmlNewNsProp(element, ns, detail::X(localName), detail::X(value)) == nullptr)
    {
        Throw(17, E_OUTOFMEMORY);
    }
}

void CsXmlElement::SetAttribute(const CString& name, double value, int precision)
{
    // Like the other typed forms, this only makes the text; the name checks and code 17 come from
    // the string overload.
    SetAttribute(name, detail::FloatText(value, precision));
}

void CsXmlElement::SetAttribute(const CString& name, int value)
{
    SetAttribute(name, detail::IntText(value));
}

void CsXmlElement::SetAttributeDate(const CString& name, const COleDateTime& value)
{
    SetAttribute(name, detail::DateText(value));
}

void CsXmlElement::SetAttributeDateTime(const CString& name, const COleDateTime& value)
{
    SetAttribute(name, detail::DateTimeText(value));
}

void CsXmlElement::SetAttributeTime(const CString& name, const COleDateTime& value)
{
    SetAttribute(name, detail::TimeText(value));
}

void CsXmlElement::SetAttribute(const CString& name, const COleDateTime& value, const COleDateTimeSpan& zone)
{
    // The zone text follows the date and time directly, with no separator added here.
    SetAttribute(name, detail::DateTimeText(value) + detail::ZoneText(zone));
}

void CsXmlElement::SetAttribute(const CString& name, const COleCurrency& value)
{
    SetAttribute(name, detail::CurrencyText(value));
}

void CsXmlElement::SetAttributeBool(const CString& name, BOOL value)
{
    // Any non-zero value gives "true", so 5 and -1 are written alike.
    SetAttribute(name, CString(value ? "true" : "false"));
}

void CsXmlElement::RemoveAttribute(const CString& name)
{
    if (xmlAttrPtr attr = FindAttribute(RequireNode(21), name))
    {
        // The node is detached and handed to the core, not freed here, because a CsXmlAttribute
        // obtained earlier may still point at it.
        detail::UnlinkToOrphan(*GetNodeRef().pCore, reinterpret_cast<xmlNodePtr>(attr));
    }
}

std::shared_ptr<CsXmlAttribute> CsXmlElement::GetAttributeNode(const CString& name)
{
    xmlAttrPtr attr = FindAttribute(RequireNode(18), name);
    if (attr == nullptr)
    {
        return {};
    }
    return std::make_shared<CsXmlAttribute>(CsNodeRef{GetNodeRef().pCore, reinterpret_cast<xmlNodePtr>(attr)});
}

std::shared_ptr<CsXmlAttribute> CsXmlElement::SetAttributeNode(const std::shared_ptr<CsXmlAttribute>& attribute)
{
    xmlNodePtr element = RequireNode(22);
    // Both nodes must share one core: a libxml2 node refers to its own document, so it cannot
    // simply be linked into another tree.
    if (!attribute || attribute->GetNodeRef().pNode == nullptr || attribute->GetNodeRef().pCore != GetNodeRef().pCore)
    {
        Throw(22, E_INVALIDARG, CString("The attribute belongs to another document or is empty."));
    }
    xmlNodePtr node = attribute->GetNodeRef().pNode;
    // Already on this element: nothing is replaced, so the result is empty and the tree is
    // untouched.
    if (node->parent == element)
    {
        return {};
    }
    // An attribute in use elsewhere is not moved silently; the caller must remove it from its
    // element first.
    if (node->parent != nullptr)
    {
        Throw(22, E_INVALIDARG, CString("The attribute belongs to another element."));
    }
    std::shared_ptr<CsXmlAttribute> replaced;
    for (xmlAttrPtr attr = element->properties; attr != nullptr; attr = attr->next)
    {
        // Compares the local name and the xmlNs pointer, not the prefix text that FindAttribute
        // uses.
        if (xmlStrEqual(attr->name, node->name) && attr->ns == node->ns)
        {
            replaced =
                std::make_shared<CsXmlAttribute>(CsNodeRef{GetNodeRef().pCore, reinterpret_cast<xmlNodePtr>(attr)});
            // The old attribute leaves before the new one is linked, so the two are not on the
            // element together. The loop must stop here, since unlinking changes the next pointer
            // it would follow.
            detail::UnlinkToOrphan(*GetNodeRef().pCore, reinterpret_cast<xmlNodePtr>(attr));
            break;
        }
    }
    detail::LinkChild(element, node, nullptr);
    return replaced;
}

std::shared_ptr<CsXmlAttribute> CsXmlElement::RemoveAttributeNode(const std::shared_ptr<CsXmlAttribute>& attribute)
{
    xmlNodePtr element = RequireNode(23);
    // The parent test also rules out attributes that are detached or belong to another document.
    if (!attribute || attribute->GetNodeRef().pNode == nullptr || attribute->GetNodeRef().pNode->parent != element)
    {
        Throw(23, E_INVALIDARG, CString("The attribute is not one of this element."));
    }
    detail::UnlinkToOrphan(*GetNodeRef().pCore, attribute->GetNodeRef().pNode);
    // The result is a new wrapper on the same node, which now has no parent and can be given to
    // SetAttributeNode again.
    return std::make_shared<CsXmlAttribute>(attribute->GetNodeRef());
}

CsXmlNodeList CsXmlElement::QueryElementsByTagName(const CString& name)
{
    return detail::ElementsByTagName(GetNodeRef(), RequireNode(24), name);
}
} // namespace CsXml
