// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlContainerNode.h"

#include "viewer/xml/CsXmlElement.h"
#include "viewer/xml/CsXmlException.h"
#include "viewer/xml/detail/CsXmlLib.h"

#include <libxml/tree.h>

namespace CsXml
{
using detail::Throw;

namespace
{
// Builds children below a document or an element. NewElement checks a name and finds its
// namespace, and the AppendChildElement overload with an initializer links the new element, wraps
// it and runs the initializer on it. The other overloads end in that one, those with a value
// passing a lambda that calls the matching typed setter. Text takes a shorter path and is linked
// without a wrapper. The numeric codes passed along tell a failed element append (14) from a
// failed text append (15).
xmlDocPtr DocumentOf(xmlNodePtr node)
{
    // In libxml2 a document and a node begin with the same fields, so the type can be read through
    // a node pointer before the cast.
    return node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(node) : node->doc;
}

// An element name with a prefix takes the namespace that prefix has where the element goes.
xmlNodePtr NewElement(xmlNodePtr parent, const CString& name, int code)
{
    // libxml2 returns 0 for a valid name, and the second argument 0 refuses surrounding blanks. A
    // name that passes has at most one colon, with text on both sides of it.
    if (xmlValidateQName(detail::X(name), 0) != 0)
    {
        Throw(code, E_INVALIDARG, CString("The element name is not valid."));
    }
    xmlDocPtr doc = DocumentOf(parent);
    xmlNsPtr ns = nullptr;
    CString localName = name;
    const int colon = name.Find(':');
    if (colon > 0)
    {
        // A document has no declarations in scope, so a prefixed name directly below it ends in
        // the throw that follows.
        if (parent->type == XML_ELEMENT_NODE)
        {
            // The search goes from the parent upwards, so a prefix that the initializer declares
            // on the new element itself comes too late.
            ns = xmlSearchNs(doc, parent, detail::X(name.Left(colon)));
        }
        if (ns == nullptr)
        {
            Throw(code, E_INVALIDARG, CString("The element's prefix is not declared."));
        }
        // For "a:item" the colon is at 1, which gives the prefix "a" and the local name "item".
        // The namespace brings the prefix back on saving, so leaving it in the name would write it
        // twice.
        localName = name.Mid(colon + 1);
    }
    else if (parent->type == XML_ELEMENT_NODE)
    {
        // An unprefixed child stays in the default namespace in scope, as the text form would read.
        ns = xmlSearchNs(doc, parent, nullptr);
    }
    xmlNodePtr element = xmlNewDocNode(doc, ns, detail::X(localName), nullptr);
    if (element == nullptr)
    {
        Throw(code, E_OUTOFMEMORY);
    }
    return element;
}
} // namespace

std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElement(const CString& name,
                                                                     const std::function<void(CsXmlElement*)>& init)
{
    xmlNodePtr self = RequireNode(14);
    xmlNodePtr element = NewElement(self, name, 14);
    // The core takes the element before the root check, because that check can throw and nothing
    // in this method would release the element.
    GetNodeRef().pCore->AdoptOrphan(element);
    // Only an element counts as the root here, so comments and processing instructions already in
    // the document do not block the append.
    if (self->type == XML_DOCUMENT_NODE && xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(self)) != nullptr)
    {
        Throw(14, E_INVALIDARG, CString("A document has only one root element."));
    }
    detail::LinkChild(self, element, nullptr);
    auto wrapped = std::make_shared<CsXmlElement>(detail::CsNodeRef{GetNodeRef().pCore, element});
    // The element is already in the tree here, so an exception from the initializer leaves it
    // there.
    if (init)
    {
        init(wrapped.get());
    }
    return wrapped;
}

std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElement(const CString& name)
{
    // An empty function tests false, so the shared overload skips the initializer step.
    return AppendChildElement(name, std::function<void(CsXmlElement*)>());
}

std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElement(const CString& name, double value, int precision)
{
    // Capturing by reference is enough because the initializer runs before the call returns.
    return AppendChildElement(name, [&](CsXmlElement* e) { e->SetFloat(value, CString(), precision); });
}

std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElement(const CString& name, int value)
{
    return AppendChildElement(name, [&](CsXmlElement* e) { e->SetInt(value, CString()); });
}

std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElement(const CString& name, const CString& value)
{
    return AppendChildElement(name, [&](CsXmlElement* e) { e->SetString(value, CString()); });
}

// Date, date-time and time all arrive as COleDateTime, so the method name has to select the
// setter; overloading could not tell them apart.
std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElementDate(const CString& name, const COleDateTime& value)
{
    return AppendChildElement(name, [&](CsXmlElement* e) { e->SetDate(value, CString()); });
}

std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElementDateTime(const CString& name,
                                                                             const COleDateTime& value)
{
    return AppendChildElement(name, [&](CsXmlElement* e) { e->SetDateTime(value, CString()); });
}

std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElement(const CString& name, const COleDateTime& value,
                                                                     const COleDateTimeSpan& zone)
{
    return AppendChildElement(name, [&](CsXmlElement* e) { e->SetDateTimeWithZone(value, zone, CString()); });
}

std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElementTime(const CString& name, const COleDateTime& value)
{
    return AppendChildElement(name, [&](CsXmlElement* e) { e->SetTime(value, CString()); });
}

std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElement(const CString& name, const COleCurrency& value)
{
    return AppendChildElement(name, [&](CsXmlElement* e) { e->SetCurrency(value, CString()); });
}

// BOOL is an int, so an overload without its own name would have the same signature as the int
// one.
std::shared_ptr<CsXmlElement> CsXmlContainerNode::AppendChildElementBool(const CString& name, BOOL value)
{
    return AppendChildElement(name, [&](CsXmlElement* e) { e->SetBool(value, CString()); });
}

void CsXmlContainerNode::AppendText(const CString& text)
{
    // Comes before the node check, so an empty text is accepted even where there is no node.
    if (text.IsEmpty())
    {
        return;
    }
    xmlNodePtr self = RequireNode(15);
    if (self->type == XML_DOCUMENT_NODE)
    {
        Throw(15, E_INVALIDARG, CString("Text cannot be inserted at the top level of a document."));
    }
    // The text is stored literally, not parsed for entities: "a < b" stays as it is in the tree
    // and is escaped on saving.
    xmlNodePtr node = xmlNewDocTextLen(DocumentOf(self), detail::X(text), text.GetLength());
    if (node == nullptr)
    {
        Throw(15, E_OUTOFMEMORY);
    }
    detail::LinkChild(self, node, nullptr);
}

CsXmlNodeList CsXmlContainerNode::GetElementsByTagName(const CString& name)
{
    // Fails with code 24 before the derived class is asked to search.
    RequireNode(24);
    return QueryElementsByTagName(name);
}
} // namespace CsXml
