// SPDX-License-Identifier: MIT
// Writing values and building trees node by node.
#include "common/CsDateTime.h"
#include "common/CsText.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"
#include "xml/CsXmlNodeTypes.h"
#include "xml/IXmlComplexBase.h"
#include "xml/detail/CsXmlNodeRegistry.h"

#include <libxml/entities.h>
#include <libxml/tree.h>

#include <charconv>
#include <memory>

namespace
{
// Writes values and grows trees. The typed SetValue and CreateFree forms turn their value into
// text and hand it to the CString form, so that checking, conversion and escaping happen in one
// place. New nodes begin as free nodes of the document, outside its tree; AppendChild links them
// in and returns another object for the result, while Remove makes a linked node free again. Until
// it is appended or removed, a free attribute hangs on a holder element, which CsXmlNodeRegistry
// releases.
constexpr const char* XSI_NAMESPACE = "http://www.w3.org/2001/XMLSchema-instance";
constexpr LCID LOCALE_EN_US = 1033;

struct XmlFree
{
    void operator()(xmlChar* p) const { xmlFree(p); }
};

const xmlChar* ToXml(const CString& text)
{
    return reinterpret_cast<const xmlChar*>(text.GetString());
}

// The cast relies on DOCUMENT being the type of CsXmlDoc and its subclasses alone; another node
// class must not answer it.
CsXmlDoc* AsDocument(const CsXmlNodePtr& node)
{
    if (!node.Ptr() || node->GetNodeType() != CsXmlNodeTypes::DOCUMENT)
    {
        return nullptr;
    }
    return static_cast<CsXmlDoc*>(node.Ptr());
}

// An int is a truth value here: 5 becomes true. A whole number has to be passed as long, so 5L
// gives 5.
CString BoolText(int value)
{
    return value ? CString("true") : CString("false");
}

CString LongText(long value)
{
    CString text;
    text.Format("%ld", value);
    return text;
}

// "%f" of the C locale: six decimals and a "." whatever the process locale says.
CString DoubleText(double value)
{
    // Wide enough for the largest double: 309 digits, a sign, the point and six decimals make 317
    // characters.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (error != std::errc())
    {
        return CString();
    }
    return CString(buffer, static_cast<int>(end - buffer));
}

CString DecimalText(const Decimal& value)
{
    return value.ToString(LOCALE_EN_US);
}

// Climbs from node to the top of its tree and includes node itself, so appending a node to itself
// is caught too.
bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node)
{
    for (xmlNodePtr n = node; n; n = n->parent)
    {
        if (n == candidate)
        {
            return true;
        }
    }
    return false;
}
} // namespace

void CsXmlNode::SetValue(double value)
{
    SetValue(DoubleText(value));
}

void CsXmlNode::SetValue(long value)
{
    SetValue(LongText(value));
}

void CsXmlNode::SetValue(int value)
{
    SetValue(BoolText(value));
}

void CsXmlNode::SetValue(COleDateTime value, CString format)
{
    SetValue(CsDateTime::Format(value, format));
}

void CsXmlNode::SetValue(COleDateTime value)
{
    SetValue(CsDateTime::FormatIso(value));
}

void CsXmlNode::SetValue(Decimal value)
{
    SetValue(DecimalText(value));
}

// Sets the text of a leaf. The check for child elements comes before anything is changed, so a
// node that raises keeps its content and its nil state.
void CsXmlNode::SetValue(CString value)
{
    if (!IsWritable())
    {
        return;
    }
    if (IsComplexType())
    {
        ThrowUnsupportedOperation(XmlExceptionCodes::CANNOT_SET_VALUE, "Cannot set value to complex types.");
    }
    if (IsNillable())
    {
        // An element marked xsi:nil must be empty under XML Schema, so the mark goes before the
        // text arrives.
        SetNil(0);
    }
    xmlNodePtr node = GetUnderlyingNode();
    if (!node)
    {
        return;
    }
    CString text = value;
    // The pointer stays good after the temporary handle is gone because this node holds its own
    // reference to the owner. Without an owner document the text is stored unconverted.
    if (CsXmlDoc* doc = AsDocument(GetOwnerDocument()))
    {
        text = doc->ConvertValueToSrcCP(text);
    }
    text = CsText::RemoveControlChars(text);
    // xmlNodeSetContent reads entity references, so the text goes in escaped and comes out as it was.
    std::unique_ptr<xmlChar, XmlFree> escaped(xmlEncodeSpecialChars(node->doc, ToXml(text)));
    // Replaces the whole child list, so comments inside the element go as well. For example R&D is
    // handed over with its ampersand escaped and stands in the tree as R&D.
    xmlNodeSetContent(node, escaped.get());
}

// A node that is read-only or not nillable ignores the call; the change itself is left to
// SetNilInternal, which is empty in this class.
void CsXmlNode::SetNil(int nil)
{
    if (IsNillable() && !IsReadOnly())
    {
        SetNilInternal(nil);
    }
}

void CsXmlNode::SetNil()
{
    SetNil(1);
}

void CsXmlNode::SetNilInternal(int /*nil*/) {}

void CsXmlNode::AddDocumentNamespace(CString prefix, CString uri)
{
    xmlDocPtr doc = IsWritable() ? GetUnderlyingDoc() : nullptr;
    if (!doc)
    {
        return;
    }
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (root)
    {
        AddNamespaceInternal(root, prefix, uri);
    }
}

void CsXmlNode::AddNamespace(CString prefix, CString uri)
{
    if (IsWritable())
    {
        AddNamespaceInternal(GetUnderlyingNode(), prefix, uri);
    }
}

void CsXmlNode::AddNamespaceInternal(_xmlNode* node, CString prefix, CString uri)
{
    if (!node || uri.IsEmpty())
    {
        return;
    }
    // This adds a declaration and does not move the node into the namespace. libxml2 refuses a
    // prefix that the node already declares, so a repeated call keeps the first URI. A null prefix
    // declares the default namespace.
    xmlNewNs(node, ToXml(uri), prefix.IsEmpty() ? nullptr : ToXml(prefix));
}

void CsXmlNode::AddXSISchemaNamespace()
{
    AddDocumentNamespace("xsi", XSI_NAMESPACE);
}

CsXmlNodePtr CsXmlNode::CreateFreeElementWithNS(CString name, CString prefix, CString uri)
{
    xmlDocPtr doc = GetUnderlyingDoc();
    if (!doc)
    {
        throw new CsXmlValidationException(XmlExceptionCodes::CREATE_NODE_ON_DOCUMENT_UNRELATED_NODE,
                                           "Cannot create free element on document unrelated node.");
    }
    CsList<CString> pieces = CsText::Split(name, ":");
    xmlNsPtr ns = nullptr;
    CString localName = name;
    CString firstPiece = name;
    if (pieces.GetCount() >= 2)
    {
        firstPiece = pieces[0];
        // A prefix bound in the document wins over the given prefix and uri. If inv is unbound,
        // inv:Note becomes an element named Note, which can still get its namespace from the
        // arguments below.
        ns = ResolveNamespace(pieces[0]);
        localName = pieces[1];
    }
    xmlNodePtr element = xmlNewNode(ns, ToXml(localName));
    if (!element)
    {
        return CsXmlNodePtr();
    }
    if (!prefix.IsEmpty() && !uri.IsEmpty() && !ns)
    {
        xmlNsPtr own = xmlNewNs(element, ToXml(uri), ToXml(prefix));
        // The element joins the new namespace if its name uses that prefix; for the name Note and
        // the prefix inv the declaration is added, but Note itself stays outside it.
        if (own && prefix == firstPiece)
        {
            xmlSetNs(element, own);
        }
    }
    // xmlNewNode knows no document; without this line the object would count as unrelated to one
    // and could not create or select further nodes.
    element->doc = doc;
    CsXmlNodePtr owner = GetOwnerDocument();
    CsXmlNodePtr result = Wrap(element, owner.Ptr());
    if (!result.Ptr())
    {
        // No object took the element over, so it must be freed here; after a successful Wrap the
        // node's objects own it.
        xmlFreeNode(element);
        return result;
    }
    result->SetReadOnly(IsReadOnly());
    return result;
}

CsXmlNodePtr CsXmlNode::CreateFreeElement(CString name)
{
    return CreateFreeElementWithNS(name, CString(), CString());
}

CsXmlNodePtr CsXmlNode::CreateFreeElement(CString name, double value)
{
    return CreateFreeElement(name, DoubleText(value));
}

CsXmlNodePtr CsXmlNode::CreateFreeElement(CString name, long value)
{
    return CreateFreeElement(name, LongText(value));
}

CsXmlNodePtr CsXmlNode::CreateFreeElement(CString name, int value)
{
    return CreateFreeElement(name, BoolText(value));
}

CsXmlNodePtr CsXmlNode::CreateFreeElement(CString name, COleDateTime value, CString format)
{
    return CreateFreeElement(name, CsDateTime::Format(value, format));
}

CsXmlNodePtr CsXmlNode::CreateFreeElement(CString name, COleDateTime value)
{
    return CreateFreeElement(name, CsDateTime::FormatIso(value));
}

CsXmlNodePtr CsXmlNode::CreateFreeElement(CString name, Decimal value)
{
    return CreateFreeElement(name, DecimalText(value));
}

CsXmlNodePtr CsXmlNode::CreateFreeElement(CString name, CString value)
{
    CsXmlNodePtr element = CreateFreeElement(name);
    // A free element made from a read-only node is read-only itself, so SetValue skips it and it
    // comes back empty.
    if (element.Ptr())
    {
        element->SetValue(value);
    }
    return element;
}

// The attribute is created on a bare holder element, which carries it until it is appended or
// removed. When creation fails, freeing the holder also frees an attribute already hanging on it.
CsXmlNodePtr CsXmlNode::CreateFreeAttribute(CString name)
{
    if (!GetUnderlyingDoc())
    {
        throw new CsXmlValidationException(XmlExceptionCodes::CREATE_NODE_ON_DOCUMENT_UNRELATED_NODE,
                                           "Cannot create free attribute on document unrelated node.");
    }
    xmlNodePtr holder = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>(CsXmlNodeRegistry::HOLDER_NAME));
    if (!holder)
    {
        return CsXmlNodePtr();
    }
    CsList<CString> pieces = CsText::Split(name, ":");
    xmlNsPtr ns = nullptr;
    CString localName = name;
    if (pieces.GetCount() >= 2)
    {
        ns = ResolveNamespace(pieces[0]);
        localName = pieces[1];
    }
    const xmlChar* empty = reinterpret_cast<const xmlChar*>("");
    xmlAttrPtr attr =
        ns ? xmlNewNsProp(holder, ns, ToXml(localName), empty) : xmlNewProp(holder, ToXml(localName), empty);
    if (!attr)
    {
        xmlFreeNode(holder);
        return CsXmlNodePtr();
    }
    CsXmlNodePtr owner = GetOwnerDocument();
    CsXmlNodePtr result = Wrap(reinterpret_cast<xmlNodePtr>(attr), owner.Ptr());
    if (!result.Ptr())
    {
        xmlFreeNode(holder);
        return result;
    }
    result->SetReadOnly(IsReadOnly());
    return result;
}

CsXmlNodePtr CsXmlNode::CreateFreeAttribute(CString name, double value)
{
    return CreateFreeAttribute(name, DoubleText(value));
}

CsXmlNodePtr CsXmlNode::CreateFreeAttribute(CString name, long value)
{
    return CreateFreeAttribute(name, LongText(value));
}

CsXmlNodePtr CsXmlNode::CreateFreeAttribute(CString name, int value)
{
    return CreateFreeAttribute(name, BoolText(value));
}

CsXmlNodePtr CsXmlNode::CreateFreeAttribute(CString name, COleDateTime value)
{
    return CreateFreeAttribute(name, CsDateTime::FormatIso(value));
}

CsXmlNodePtr CsXmlNode::CreateFreeAttribute(CString name, Decimal value)
{
    return CreateFreeAttribute(name, DecimalText(value));
}

CsXmlNodePtr CsXmlNode::CreateFreeAttribute(CString name, CString value)
{
    CsXmlNodePtr attribute = CreateFreeAttribute(name);
    if (attribute.Ptr())
    {
        attribute->SetValue(value);
    }
    return attribute;
}

CsXmlNodePtr CsXmlNode::AppendChild(CsXmlNodePtr node)
{
    if (!node.Ptr() || !IsWritable())
    {
        return CsXmlNodePtr();
    }
    const bool isAttribute = node->GetNodeType() == CsXmlNodeTypes::ATTRIBUTE;
    // An element holding just text refuses a child element, but an attribute may still join it. An
    // element that already has child elements accepts more, even with text between them.
    if (!IsComplexType() && HasValue() && !isAttribute)
    {
        ThrowUnsupportedOperation(XmlExceptionCodes::APPEND_CHILD, "Cannot append child element to leaf node.");
    }
    xmlNodePtr child = node->m_pNode;
    xmlNodePtr parent = GetUnderlyingNode();
    // A node cannot go below itself; libxml2 would build a cycle.
    if (!child || (parent && IsAncestorOrSelf(child, parent)))
    {
        return CsXmlNodePtr();
    }
    if (isAttribute)
    {
        // The attribute leaves its holder element, which is then freed.
        CsXmlNodeRegistry::ReleaseHolder(child);
    }
    if (child->parent)
    {
        // libxml2 does not unlink on append: a node still linked elsewhere would sit in two lists.
        xmlUnlinkNode(child);
    }
    xmlNodePtr appended = AppendChildInternal(child);
    if (!appended)
    {
        return CsXmlNodePtr();
    }
    CsXmlNodePtr owner = GetOwnerDocument();
    CsXmlNodePtr result = Wrap(appended, owner.Ptr());
    if (result.Ptr())
    {
        result->SetReadOnly(0);
    }
    return result;
}

// Puts the child behind the existing ones; xmlAddChild itself sorts an attribute into the
// attribute list, where it replaces and frees one of the same name.
_xmlNode* CsXmlNode::AppendChildInternal(_xmlNode* child)
{
    xmlNodePtr parent = GetUnderlyingNode();
    return parent ? xmlAddChild(parent, child) : nullptr;
}

// Handles one step and calls itself for the rest. With Header/Note, Header is looked up below
// parent and created if missing, then Note is treated the same way below it; the empty rest ends
// the recursion. Where several elements match a step, the first is used. Steps created before a
// failure stay in the tree.
CsXmlNodePtr CsXmlNode::CreatePathRecursive(CsXmlNodePtr parent, CString path)
{
    if (path.IsEmpty() || !parent.Ptr())
    {
        return parent;
    }
    CString step = path;
    CString rest;
    int slash = path.Find('/');
    if (slash > 0)
    {
        step = path.Left(slash);
        rest = path.Mid(slash + 1);
    }
    CsXmlNodePtr next = parent->SelectNode(step);
    if (!next.Ptr())
    {
        CsXmlNodePtr created = CreateFreeElement(step);
        next = parent->AppendChild(created);
        if (!next.Ptr())
        {
            return CsXmlNodePtr();
        }
    }
    return CreatePathRecursive(next, rest);
}

CsXmlNodePtr CsXmlNode::AppendChild(CsXmlNodePtr node, CString path)
{
    CsXmlNodePtr parent = CreatePathRecursive(Self(), path);
    if (!parent.Ptr())
    {
        return CsXmlNodePtr();
    }
    return parent->AppendChild(node);
}

void CsXmlNode::OnRemoved() {}

void CsXmlNode::Remove()
{
    // IsInitialized is virtual, so it does not prove that m_pNode is set, and the calls below work
    // on that pointer.
    if (!IsWritable() || !m_pNode)
    {
        return;
    }
    // Called while the node is still linked, so an override can still see its parent.
    OnRemoved();
    // A free attribute leaves its holder element, which would otherwise be lost.
    CsXmlNodeRegistry::ReleaseHolder(m_pNode);
    // From here on this node's objects own it (see CsXmlNodeRegistry).
    xmlUnlinkNode(m_pNode);
}

void CsXmlNode::Remove(CsXmlNodePtr node)
{
    if (node.Ptr())
    {
        node->Remove();
    }
}

void CsXmlNode::AppendComplexChild(IXmlComplexBase* value)
{
    if (IsWritable() && value)
    {
        value->AppendToNode(Self());
    }
}

void CsXmlNode::AppendComplexChild(IXmlComplexBase* value, CString path)
{
    if (!IsWritable())
    {
        return;
    }
    CsXmlNodePtr target = CreatePathRecursive(Self(), path);
    if (target.Ptr())
    {
        target->AppendComplexChild(value);
    }
}

CsXmlNodePtr CsXmlNode::IncludeDocument(CsXmlDocPtr document)
{
    xmlNodePtr parent = IsInitialized() ? GetUnderlyingNode() : nullptr;
    if (!document.Ptr() || !parent)
    {
        return CsXmlNodePtr();
    }
    CsXmlNodePtr root = document->GetDocumentRootElement();
    xmlNodePtr source = root.Ptr() ? root->GetUnderlyingNode() : nullptr;
    if (!source)
    {
        return CsXmlNodePtr();
    }
    // A deep copy made for this document leaves the source where it was and does not depend on the
    // source document staying alive.
    xmlNodePtr copy = xmlDocCopyNode(source, GetUnderlyingDoc(), 1);
    if (!copy)
    {
        return CsXmlNodePtr();
    }
    // xmlAddChildList returns the last node of the list, which is the copy itself as the list has
    // one member.
    xmlNodePtr added = xmlAddChildList(parent, copy);
    if (!added)
    {
        xmlFreeNode(copy);
        return CsXmlNodePtr();
    }
    CsXmlNodePtr owner = GetOwnerDocument();
    return Wrap(added, owner.Ptr());
}
