// SPDX-License-Identifier: MIT
#include "xml/CsXmlNode.h"

#include "common/CsText.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNodeTypes.h"
#include "xml/detail/CsSimpleXPath.h"
#include "xml/detail/CsXmlNodeRegistry.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <typeinfo>

namespace
{
// Wraps libxml2 nodes as counted objects and answers queries on them: selection, names, namespaces
// and paths. An object ties itself to a node and an owner document in Attach and lets go of both
// in Detach; the registry, given the address of the object's node pointer, decides when a node
// outside a tree is freed. A selection first tries the direct walk of CsSimpleXPath and otherwise
// evaluates XPath, and both ways hand the owner and the read-only flag on to the objects they
// return.
CString FromXml(const xmlChar* text)
{
    return text ? CString(reinterpret_cast<const char*>(text)) : CString();
}

const xmlChar* ToXml(const CString& text)
{
    return reinterpret_cast<const xmlChar*>(text.GetString());
}

// XPath errors are an expected outcome (an expression that selects nothing); libxml2 must not print them.
void IgnoreXPathError(void*, xmlErrorPtr) {}

// Prefixes are left out of the comparison because XPath compares the namespace URI: a:Note and
// b:Note count as the same name when both prefixes stand for one URI.
bool SameName(xmlNodePtr a, xmlNodePtr b)
{
    if (!xmlStrEqual(a->name, b->name))
    {
        return false;
    }
    const xmlChar* hrefA = a->ns ? a->ns->href : nullptr;
    const xmlChar* hrefB = b->ns ? b->ns->href : nullptr;
    return xmlStrEqual(hrefA, hrefB) || (!hrefA && !hrefB);
}

// An element in a default namespace has no prefix that a selection could register, so its step names the
// namespace itself; every other step is the name with its prefix.
CString DefaultNamespaceStep(xmlNodePtr node)
{
    CString uri = FromXml(node->ns->href);
    // An XPath 1.0 literal has no escape character, so a URI that holds an apostrophe is put in
    // double quotes. An element name can hold neither kind of quote, so the URI alone decides.
    const char* quote = uri.Find('\'') >= 0 ? "\"" : "'";
    CString step;
    step.Format("*[local-name()=%s%s%s and namespace-uri()=%s%s%s]", quote, reinterpret_cast<const char*>(node->name),
                quote, quote, uri.GetString(), quote);
    return step;
}

// The position of an element among the element siblings of the same name, or 0 when it has none; XPath
// counts from 1.
int SiblingPosition(xmlNodePtr node)
{
    // Attributes, free nodes and the root element, whose parent is the document node, need no
    // position.
    if (node->type != XML_ELEMENT_NODE || !node->parent || node->parent->type != XML_ELEMENT_NODE)
    {
        return 0;
    }
    int position = 0;
    int count = 0;
    for (xmlNodePtr sibling = node->parent->children; sibling; sibling = sibling->next)
    {
        if (sibling->type == XML_ELEMENT_NODE && SameName(sibling, node))
        {
            ++count;
            if (sibling == node)
            {
                position = count;
            }
        }
    }
    // Whether a position is needed is known after the whole pass: among the siblings Note, Line,
    // Note the first Note gives 1, the second gives 2 and Line gives 0.
    return count > 1 ? position : 0;
}

// The document whose selection namespaces a node's paths resolve through. The owner is nearly always a plain
// document, recognised by its type before the general cast.
CsXmlDoc* SelectionDocument(CsXmlNode* owner)
{
    if (typeid(*owner) == typeid(CsXmlDoc))
    {
        return static_cast<CsXmlDoc*>(owner);
    }
    return dynamic_cast<CsXmlDoc*>(owner);
}
} // namespace

CString CsXmlNode::PathStep(_xmlNode* node)
{
    // The type is tested first because a document node is an xmlDoc in memory, which has no ns
    // field at that place. An empty prefix counts like a missing one.
    if (node->type == XML_ELEMENT_NODE && node->ns && node->ns->href && *node->ns->href &&
        (!node->ns->prefix || !*node->ns->prefix))
    {
        return DefaultNamespaceStep(node);
    }
    return GetNodeNameInternal(node, 1);
}

CsXmlNode::CsXmlNode() = default;

CsXmlNode::CsXmlNode(_xmlNode* node, CsXmlNode* owner)
{
    Attach(node, owner);
}

CsXmlNode::CsXmlNode(_xmlNode* node)
{
    Attach(node, nullptr);
}

CsXmlNode::CsXmlNode(const CsXmlNode& other) : CsCountRefBase()
{
    Copy(other);
}

CsXmlNode::~CsXmlNode()
{
    Detach();
}

void CsXmlNode::Copy(const CsXmlNode& other)
{
    // Copying onto itself would detach the node first and could free it before it is attached
    // again.
    if (this == &other)
    {
        return;
    }
    // Take the new owner before the old one goes, in case both are the same document.
    CsXmlNode* oldOwner = m_pOwner;
    if (oldOwner)
    {
        oldOwner->AddRef();
    }
    Detach();
    Attach(other.m_pNode, other.m_pOwner);
    m_bReadOnly = other.m_bReadOnly;
    if (oldOwner)
    {
        oldOwner->Release();
    }
}

// Expects an object that holds nothing, either new or just detached: an earlier node or owner
// would be overwritten without being given back.
void CsXmlNode::Attach(_xmlNode* node, CsXmlNode* owner)
{
    m_pNode = node;
    m_bReadOnly = 0;
    if (node)
    {
        // The registry gets the address of m_pNode, not its value, so that it can clear the
        // pointer when libxml2 frees the node; the object must therefore stay at one place in
        // memory.
        CsXmlNodeRegistry::Attach(node, &m_pNode);
    }
    m_pOwner = owner;
    if (m_pOwner)
    {
        m_pOwner->AddRef();
    }
}

void CsXmlNode::Detach()
{
    if (m_pNode)
    {
        xmlNodePtr node = m_pNode;
        m_pNode = nullptr;
        // Frees the node when it lies outside a tree and no other object stands for it. This must happen
        // before the owner goes: the node's names may live in its document's dictionary.
        CsXmlNodeRegistry::Detach(node, &m_pNode);
    }
    CsXmlNode* owner = m_pOwner;
    // Cleared before the release, which may destroy the document, so that code running meanwhile
    // meets no stale pointer.
    m_pOwner = nullptr;
    if (owner)
    {
        owner->Release();
    }
}

CsXmlNodePtr CsXmlNode::Self()
{
    return CsXmlNodePtr(this);
}

CsXmlNodePtr CsXmlNode::Wrap(_xmlNode* node, CsXmlNode* owner)
{
    return CsLibXml2Layer::CreateNode(node, owner);
}

void CsXmlNode::SetReadOnlyOf(const CsXmlNodePtr& node, int readOnly)
{
    if (node.Ptr())
    {
        node->SetReadOnly(readOnly);
    }
}

int CsXmlNode::IsInitialized()
{
    return m_pNode != nullptr;
}

_xmlDoc* CsXmlNode::GetUnderlyingDoc()
{
    return m_pNode ? m_pNode->doc : nullptr;
}

_xmlNode* CsXmlNode::GetUnderlyingNode()
{
    return m_pNode;
}

void CsXmlNode::SetReadOnly(int readOnly)
{
    m_bReadOnly = readOnly;
}

int CsXmlNode::IsWritable()
{
    return IsInitialized() && !m_bReadOnly;
}

CsXmlNodePtr CsXmlNode::GetOwnerDocument()
{
    return CsXmlNodePtr(m_pOwner);
}

CsXmlNodePtr CsXmlNode::GetDocumentRootElement()
{
    return m_pOwner ? m_pOwner->GetDocumentRootElement() : CsXmlNodePtr();
}

int CsXmlNode::GetChildNodeCount()
{
    // Read-only documents answer like writable ones: the flag guards changes, not queries.
    xmlNodePtr node = GetUnderlyingNode();
    if (!IsInitialized() || !node)
    {
        return 0;
    }
    return static_cast<int>(xmlChildElementCount(node));
}

int CsXmlNode::HasChildNodes()
{
    return IsInitialized() && GetChildNodeCount() > 0;
}

// Having a child element is what makes a node complex; one holding text alone, or nothing, is a
// leaf. SetValue refuses a complex node, and AppendChild uses the answer to protect a leaf with
// text.
int CsXmlNode::IsComplexType()
{
    return HasChildNodes();
}

// The exception is thrown as a pointer to a heap object, so a handler has to catch the pointer
// type, not a reference to the class.
void CsXmlNode::ThrowUnsupportedOperation(int code, CString message)
{
    throw new CsXmlUnsupportedOperationException(code, message);
}

void CsXmlNode::ThrowArgumentNullException(CString message)
{
    throw new CsXmlArgumentNullException(message);
}

CsXmlNodeList CsXmlNode::SelectXPathNodes(CString xpath)
{
    CsXmlNodeList result;
    xmlDocPtr doc = IsInitialized() ? GetUnderlyingDoc() : nullptr;
    if (!doc)
    {
        return result;
    }
    // The child paths the readers use most are walked directly; XPath evaluates everything else.
    if (auto* owner = SelectionDocument(m_pOwner ? m_pOwner : this))
    {
        std::vector<xmlNodePtr> nodes;
        if (CsSimpleXPath::Select(GetUnderlyingNode(), xpath, owner->GetSelectionNamespaces(), nodes))
        {
            // The set lives on the stack and borrows the vector's buffer; WrapNodeSet reads it and
            // keeps no pointer to it.
            xmlNodeSet set{static_cast<int>(nodes.size()), static_cast<int>(nodes.size()), nodes.data()};
            return WrapNodeSet(&set);
        }
    }
    // Context and result are freed on each way out. The selected nodes belong to the document, so
    // they outlive the node set that listed them.
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc),
                                                                             xmlXPathFreeContext);
    if (!context)
    {
        return result;
    }
    context->error = IgnoreXPathError;
    // A document without a root element evaluates from the document node.
    context->node = GetUnderlyingNode() ? GetUnderlyingNode() : reinterpret_cast<xmlNodePtr>(doc);
    AddSelectionNamespacesToContext(context.get());
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> found(xmlXPathEval(ToXml(xpath), context.get()),
                                                                         xmlXPathFreeObject);
    if (!found || found->type != XPATH_NODESET)
    {
        return result;
    }
    return WrapNodeSet(found->nodesetval);
}

void CsXmlNode::AddSelectionNamespacesToContext(_xmlXPathContext* context)
{
    // The base class has no prefixes of its own and passes the context to its owner. The
    // comparison with this stops an endless recursion when a node is its own owner.
    if (m_pOwner && m_pOwner != this)
    {
        m_pOwner->AddSelectionNamespacesToContext(context);
    }
}

CsXmlNodeList CsXmlNode::WrapNodeSet(_xmlNodeSet* nodeSet)
{
    CsXmlNodeList result;
    if (!nodeSet)
    {
        return result;
    }
    CsXmlNodePtr owner = GetOwnerDocument();
    for (int i = 0; i < nodeSet->nodeNr; ++i)
    {
        xmlNodePtr node = nodeSet->nodeTab[i];
        // Text nodes and the namespace nodes of XPath are dropped, so an expression like text()
        // ends in an empty list.
        if (!node || (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE))
        {
            continue;
        }
        CsXmlNodePtr wrapped = Wrap(node, owner.Ptr());
        if (wrapped.Ptr())
        {
            // A new object starts writable, so the flag has to be handed on; otherwise a selection
            // would open a read-only document to changes.
            wrapped->SetReadOnly(IsReadOnly());
            result.Add(wrapped);
        }
    }
    return result;
}

CsXmlNodeList CsXmlNode::SelectNodes(CString xpath)
{
    return SelectXPathNodes(xpath);
}

CsXmlNodePtr CsXmlNode::SelectNode(CString xpath)
{
    if (!IsInitialized())
    {
        return CsXmlNodePtr();
    }
    xmlDocPtr doc = GetUnderlyingDoc();
    auto* owner = doc ? SelectionDocument(m_pOwner ? m_pOwner : this) : nullptr;
    xmlNodePtr first = nullptr;
    if (owner && CsSimpleXPath::SelectFirst(GetUnderlyingNode(), xpath, owner->GetSelectionNamespaces(), first))
    {
        // One node found needs no list: it is wrapped as a list of one would wrap it.
        if (!first)
        {
            return CsXmlNodePtr();
        }
        CsXmlNodePtr ownerDocument = GetOwnerDocument();
        CsXmlNodePtr wrapped = Wrap(first, ownerDocument.Ptr());
        if (wrapped.Ptr())
        {
            wrapped->SetReadOnly(IsReadOnly());
        }
        return wrapped;
    }
    return SelectXPathNodes(xpath).GetFirstNode();
}

// Finds the declaration that a prefix stands for at this node; the result belongs to the tree and
// must not be freed. An empty prefix gives null, so the default namespace is not looked up.
_xmlNs* CsXmlNode::ResolveNamespace(CString prefix)
{
    xmlDocPtr doc = GetUnderlyingDoc();
    if (prefix.IsEmpty() || !doc)
    {
        return nullptr;
    }
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr start = GetUnderlyingNode();
    // A free or removed node has no ancestors to search, so the search starts at the root element.
    if (!start || !start->parent)
    {
        start = root;
    }
    if (!start)
    {
        return nullptr;
    }
    xmlNsPtr ns = xmlSearchNs(doc, start, ToXml(prefix));
    // A node below a removed element has a parent, but its ancestors end at that element; the
    // root's declarations are then tried as well.
    if (!ns && root && start != root)
    {
        ns = xmlSearchNs(doc, root, ToXml(prefix));
    }
    return ns;
}

CString CsXmlNode::GetNodeNameInternal(_xmlNode* node, int withPrefix)
{
    if (!node)
    {
        return CString();
    }
    const xmlChar* prefix = nullptr;
    if (node->type != XML_DOCUMENT_NODE && node->type != XML_HTML_DOCUMENT_NODE && node->ns)
    {
        prefix = node->ns->prefix;
    }
    CString name = FromXml(node->name);
    if (withPrefix && prefix && *prefix)
    {
        return FromXml(prefix) + ":" + name;
    }
    return name;
}

CString CsXmlNode::GetNodeName()
{
    return IsInitialized() ? GetNodeNameInternal(GetUnderlyingNode(), 0) : CString();
}

CString CsXmlNode::GetFullNodeName()
{
    return IsInitialized() ? GetNodeNameInternal(GetUnderlyingNode(), 1) : CString();
}

CString CsXmlNode::GetNodePath()
{
    if (!IsInitialized())
    {
        return CString();
    }
    CString path;
    bool first = true;
    // Climbs from the node to the document and puts each step in front. For the attribute id of
    // the second Note in Invoice the path grows from @id to inv:Note[2]/@id and
    // inv:Invoice/inv:Note[2]/@id; the document node then adds two slashes, one as separator and
    // one of its own.
    for (xmlNodePtr node = GetUnderlyingNode(); node; node = node->parent)
    {
        if (!first)
        {
            path = "/" + path;
        }
        first = false;
        CString step = PathStep(node);
        // Without a position a path names the first of several siblings of the same name.
        int position = SiblingPosition(node);
        if (position > 0)
        {
            // The number filters what the step before it selects, so it also works behind the
            // predicate of a default-namespace step, where it counts the matching elements.
            step.AppendFormat("[%d]", position);
        }
        path = step + path;
        if (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE)
        {
            path = "/" + path;
        }
        else if (node->type == XML_ATTRIBUTE_NODE)
        {
            path = "@" + path;
        }
    }
    return path;
}

CString CsXmlNode::GetCurrentNSPrefix()
{
    xmlNodePtr node = IsInitialized() ? GetUnderlyingNode() : nullptr;
    if (!node || !node->ns)
    {
        return CString();
    }
    return FromXml(node->ns->prefix);
}

CString CsXmlNode::GetCurrentNSURL()
{
    xmlNodePtr node = IsInitialized() ? GetUnderlyingNode() : nullptr;
    if (!node || !node->ns)
    {
        return CString();
    }
    return FromXml(node->ns->href);
}

CString CsXmlNode::GetCurrentNS()
{
    if (!IsInitialized() || !GetUnderlyingNode())
    {
        return CString();
    }
    CString prefix = GetCurrentNSPrefix();
    CString entry = prefix.IsEmpty() ? CString("xmlns") : "xmlns:" + prefix;
    return entry + "=" + GetCurrentNSURL();
}

long CsXmlNode::GetNodeLineInSrcFile()
{
    xmlNodePtr node = IsInitialized() ? GetUnderlyingNode() : nullptr;
    return node ? xmlGetLineNo(node) : -1;
}
