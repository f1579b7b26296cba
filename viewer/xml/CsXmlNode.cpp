// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlNode.h"

#include "common/CsText.h"
#include "viewer/xml/CsXmlAttribute.h"
#include "viewer/xml/CsXmlDocument.h"
#include "viewer/xml/CsXmlElement.h"
#include "viewer/xml/CsXmlException.h"
#include "viewer/xml/CsXmlNamedNodeMap.h"
#include "viewer/xml/CsXmlText.h"
#include "viewer/xml/detail/CsXmlLib.h"

#include <libxml/tree.h>

namespace CsXml
{
using detail::CsNodeRef;
using detail::Throw;

namespace
{
// The next neighbour the classes wrap, passing over comments, processing instructions and the like.
xmlNodePtr SkipForward(xmlNodePtr node)
{
    // Gives back the node itself when it is already wrapped, and null when the walk runs off the
    // end, which CreateNode turns into an empty pointer.
    while (node != nullptr && !detail::IsWrapped(node))
    {
        node = node->next;
    }
    return node;
}

xmlNodePtr SkipBackward(xmlNodePtr node)
{
    while (node != nullptr && !detail::IsWrapped(node))
    {
        node = node->prev;
    }
    return node;
}

// The children of a node as libxml2 lists them: attributes have theirs under children too.
xmlNodePtr FirstChildOf(xmlNodePtr node)
{
    // The type is tested before children is read because libxml2 uses that field differently
    // elsewhere: in an entity reference it points at the entity's declaration, not at content of
    // the node.
    if (node->type == XML_DOCUMENT_NODE || node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE)
    {
        return node->children;
    }
    return nullptr;
}

xmlNodePtr LastChildOf(xmlNodePtr node)
{
    if (node->type == XML_DOCUMENT_NODE || node->type == XML_ELEMENT_NODE)
    {
        return node->last;
    }
    // The last child of an attribute is found by following next from the first one; an attribute
    // with an empty value may have no child, and then the result is null.
    if (node->type == XML_ATTRIBUTE_NODE)
    {
        xmlNodePtr last = node->children;
        while (last != nullptr && last->next != nullptr)
        {
            last = last->next;
        }
        return last;
    }
    return nullptr;
}

// Handing on the same core is what keeps the document alive for as long as the object made from
// this reference.
CsNodeRef RefTo(const CsNodeRef& from, xmlNodePtr node)
{
    return CsNodeRef{from.pCore, node};
}

// Narrower than FirstChildOf: an attribute's text can be read as its children, but nothing can be
// inserted below an attribute.
bool CanHaveChildren(xmlNodePtr node)
{
    return node->type == XML_DOCUMENT_NODE || node->type == XML_ELEMENT_NODE;
}

// The node of a child argument, which must belong to the same document as this node.
xmlNodePtr ArgumentNode(const std::shared_ptr<CsXmlNode>& child, const CsNodeRef& self, int code)
{
    // An empty pointer and an object without a node fail alike, before the cores are compared, so
    // the caller gets E_POINTER and not a complaint about another document.
    if (!child || child->GetNodeRef().pNode == nullptr)
    {
        Throw(code, E_POINTER);
    }
    if (child->GetNodeRef().pCore != self.pCore)
    {
        Throw(code, E_INVALIDARG, CString("The node belongs to another document."));
    }
    return child->GetNodeRef().pNode;
}

// Checks an insertion as the DOM does: no attribute or document as a child, no node into itself or
// its own descendants, at most one root element.
void CheckInsertion(xmlNodePtr parent, xmlNodePtr child, int code)
{
    if (!CanHaveChildren(parent) || child->type == XML_ATTRIBUTE_NODE || child->type == XML_DOCUMENT_NODE)
    {
        Throw(code, E_INVALIDARG, CString("This node cannot be inserted here."));
    }
    // In libxml2 the doc field of a document node points at itself, so this comparison also holds
    // when the parent is the document.
    if (child->doc != parent->doc)
    {
        Throw(code, E_INVALIDARG, CString("The node belongs to another document."));
    }
    // The walk starts at the parent itself, so inserting a node into itself is caught too. With
    // a/b/c, inserting a into c visits c, b, then a, and throws; without this the tree would
    // become a cycle.
    for (xmlNodePtr up = parent; up != nullptr; up = up->parent)
    {
        if (up == child)
        {
            Throw(code, E_INVALIDARG, CString("A node cannot be inserted below itself."));
        }
    }
    if (parent->type == XML_DOCUMENT_NODE)
    {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
        {
            Throw(code, E_INVALIDARG, CString("Text cannot be inserted at the top level of a document."));
        }
        if (child->type == XML_ELEMENT_NODE)
        {
            xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent));
            // The existing root passes this test so that it can be moved among the top-level
            // nodes; only a second element is refused.
            if (root != nullptr && root != child)
            {
                Throw(code, E_INVALIDARG, CString("A document has only one root element."));
            }
        }
    }
}

void InsertChild(const CsNodeRef& self, xmlNodePtr child, xmlNodePtr ref, int code)
{
    // Every check comes before the first change, so a refused insertion leaves both the tree and
    // the child's old position as they were.
    CheckInsertion(self.pNode, child, code);
    if (ref != nullptr && ref->parent != self.pNode)
    {
        Throw(code, E_INVALIDARG, CString("The reference node is not a child of this node."));
    }
    // Inserting a node before itself changes nothing. Going on would unlink the very node that
    // marks the place of insertion.
    if (child == ref)
    {
        return;
    }
    // A child that already sits in the tree is moved, not copied; one without a parent is already
    // detached.
    if (child->parent != nullptr)
    {
        xmlUnlinkNode(child);
    }
    detail::LinkChild(self.pNode, child, ref);
}
} // namespace

std::shared_ptr<CsXmlNode> CsXmlNode::CreateNode(const CsNodeRef& ref)
{
    // Null is a normal argument here: the navigation methods pass on whatever they found, and a
    // missing neighbour comes out as an empty pointer.
    if (ref.pNode == nullptr)
    {
        return {};
    }
    switch (detail::KindOf(ref.pNode))
    {
    case NodeKindDocument:
        return std::make_shared<CsXmlDocument>(ref);
    case NodeKindElement:
        return std::make_shared<CsXmlElement>(ref);
    case NodeKindAttribute:
        return std::make_shared<CsXmlAttribute>(ref);
    case NodeKindText:
        return std::make_shared<CsXmlText>(ref);
    default:
        // A CDATA section has the kind NodeKindOther, so it reaches this branch and has to be
        // recognised by its libxml2 type. Kinds that are not wrapped throw, which is why callers
        // filter lists with IsWrapped first.
        if (ref.pNode->type == XML_CDATA_SECTION_NODE)
        {
            return std::make_shared<CsXmlText>(ref);
        }
        detail::ThrowCode(10);
    }
}

_xmlNode* CsXmlNode::RequireNode(int code) const
{
    const CsNodeRef& ref = GetNodeRef();
    // The core is required as well as the node, since callers dereference it after this check
    // without testing it again.
    if (ref.pNode == nullptr || !ref.pCore)
    {
        Throw(code, E_POINTER);
    }
    return ref.pNode;
}

std::shared_ptr<CsXmlNode> CsXmlNode::AppendChild(const std::shared_ptr<CsXmlNode>& child)
{
    // Called only for its exception: InsertChild dereferences this object's node unchecked. The
    // result is a new object over the same node, so the argument stays usable beside it.
    RequireNode(8);
    xmlNodePtr node = ArgumentNode(child, GetNodeRef(), 8);
    InsertChild(GetNodeRef(), node, nullptr, 8);
    return CreateNode(RefTo(GetNodeRef(), node));
}

std::shared_ptr<CsXmlNode> CsXmlNode::InsertBefore(const std::shared_ptr<CsXmlNode>& newChild,
                                                   const std::shared_ptr<CsXmlNode>& refChild)
{
    RequireNode(50);
    xmlNodePtr node = ArgumentNode(newChild, GetNodeRef(), 50);
    // Only an empty pointer means appending at the end. A reference object that exists but has no
    // node throws E_POINTER.
    xmlNodePtr ref = refChild ? ArgumentNode(refChild, GetNodeRef(), 50) : nullptr;
    InsertChild(GetNodeRef(), node, ref, 50);
    return CreateNode(RefTo(GetNodeRef(), node));
}

std::shared_ptr<CsXmlNode> CsXmlNode::ReplaceChild(const std::shared_ptr<CsXmlNode>& newChild,
                                                   const std::shared_ptr<CsXmlNode>& oldChild)
{
    xmlNodePtr self = RequireNode(51);
    xmlNodePtr node = ArgumentNode(newChild, GetNodeRef(), 51);
    xmlNodePtr old = ArgumentNode(oldChild, GetNodeRef(), 51);
    if (old->parent != self)
    {
        Throw(51, E_INVALIDARG, CString("The node to replace is not a child of this node."));
    }
    if (node == old)
    {
        return CreateNode(RefTo(GetNodeRef(), old));
    }
    // The old child may be the root element the new one is to replace: leave the check to the insertion
    // after it is gone, and put it back when the insertion is refused.
    xmlNodePtr next = old->next == node ? node->next : old->next;
    // The place for the new child has to be worked out before this call, because unlinking clears
    // old's links. If the new child directly follows the old one, the place is the node after it:
    // replacing a by b in a, b, c uses c and gives b, c.
    detail::UnlinkToOrphan(*GetNodeRef().pCore, old);
    try
    {
        InsertChild(GetNodeRef(), node, next, 51);
    }
    catch (CsXmlException*)
    {
        // The exception is caught by pointer and passed on by the bare throw, so the caller
        // receives the same object and must not find it deleted here.
        detail::LinkChild(self, old, next);
        throw;
    }
    return CreateNode(RefTo(GetNodeRef(), old));
}

std::shared_ptr<CsXmlNode> CsXmlNode::RemoveChild(const std::shared_ptr<CsXmlNode>& child)
{
    xmlNodePtr self = RequireNode(52);
    xmlNodePtr node = ArgumentNode(child, GetNodeRef(), 52);
    // In libxml2 an attribute's parent is its element, so the parent test alone would accept an
    // attribute; the DOM does not count attributes as children.
    if (node->parent != self || node->type == XML_ATTRIBUTE_NODE)
    {
        Throw(52, E_INVALIDARG, CString("The node is not a child of this node."));
    }
    // Unlinking does not free the node, so the returned object and the caller's own one both still
    // stand for it.
    detail::UnlinkToOrphan(*GetNodeRef().pCore, node);
    return CreateNode(RefTo(GetNodeRef(), node));
}

CString CsXmlNode::GetText()
{
    return detail::GetContentText(RequireNode(5));
}

void CsXmlNode::SetText(const CString& text)
{
    xmlNodePtr node = RequireNode(3);
    if (node->type == XML_DOCUMENT_NODE)
    {
        Throw(3, E_FAIL, CString("The text of a document cannot be set."));
    }
    // XML 1.0 cannot hold most control characters, not even as character references; left in, they
    // would make the document's text unreadable to a parser.
    detail::SetContentText(*GetNodeRef().pCore, node, CsText::RemoveControlChars(text));
}

CString CsXmlNode::GetXml()
{
    xmlNodePtr node = RequireNode(4);
    if (node->type == XML_DOCUMENT_NODE)
    {
        xmlChar* text = nullptr;
        int size = 0;
        // The encoding is passed explicitly so that the text is UTF-8 whatever encoding the
        // document was read in. This path also writes the XML declaration, which the dump of a
        // single node below does not.
        xmlDocDumpMemoryEnc(reinterpret_cast<xmlDocPtr>(node), &text, &size, "UTF-8");
        if (text == nullptr)
        {
            Throw(4, E_OUTOFMEMORY);
        }
        CString result(reinterpret_cast<const char*>(text), size);
        // The text was allocated by libxml2 and must go back through xmlFree, after it has been
        // copied into the result.
        xmlFree(text);
        return result;
    }
    xmlBufferPtr buffer = xmlBufferCreate();
    if (buffer == nullptr)
    {
        Throw(4, E_OUTOFMEMORY);
    }
    // libxml2 2.9's default grows a buffer by exactly what each write asks for: a long element would be copied
    // once per piece written.
    xmlBufferSetAllocationScheme(buffer, XML_BUFFER_ALLOC_DOUBLEIT);
    if (node->type == XML_ATTRIBUTE_NODE)
    {
        // Escapes the characters that would break the quoted form built below: a value of a"b is
        // written as a&quot;b. An attribute without children writes nothing and comes out with an
        // empty pair of quotes.
        xmlAttrSerializeTxtContent(buffer, node->doc, reinterpret_cast<xmlAttrPtr>(node),
                                   node->children != nullptr ? node->children->content : nullptr);
        CString value(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
        xmlBufferFree(buffer);
        return detail::FromXml(node->name) + "=\"" + value + "\"";
    }
    // The two zeros are the indent level and the format flag: no white space is added, so the text
    // matches the node's content.
    xmlNodeDump(buffer, node->doc, node, 0, 0);
    CString result(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return result;
}

int CsXmlNode::GetNodeKind()
{
    return detail::KindOf(RequireNode(11));
}

CString CsXmlNode::GetNodeTypeString()
{
    // Goes by the libxml2 type and not by the node kind, so a CDATA section is "cdatasection" here
    // although GetNodeKind gives NodeKindOther for it.
    switch (RequireNode(56)->type)
    {
    case XML_ELEMENT_NODE:
        return "element";
    case XML_ATTRIBUTE_NODE:
        return "attribute";
    case XML_TEXT_NODE:
        return "text";
    case XML_CDATA_SECTION_NODE:
        return "cdatasection";
    case XML_ENTITY_REF_NODE:
        return "entityreference";
    case XML_PI_NODE:
        return "processinginstruction";
    case XML_COMMENT_NODE:
        return "comment";
    case XML_DOCUMENT_NODE:
        return "document";
    case XML_DTD_NODE:
    case XML_DOCUMENT_TYPE_NODE:
        return "documenttype";
    case XML_DOCUMENT_FRAG_NODE:
        return "documentfragment";
    default:
        return "";
    }
}

CString CsXmlNode::GetNodeName()
{
    xmlNodePtr node = RequireNode(41);
    switch (node->type)
    {
    case XML_DOCUMENT_NODE:
        return "#document";
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        // A default namespace has no prefix, so its nodes give the bare name; prefix xs with name
        // element gives "xs:element". The ns field is read only in these two cases because a
        // document seen through xmlNodePtr has other data there.
        if (node->ns != nullptr && node->ns->prefix != nullptr)
        {
            return detail::FromXml(node->ns->prefix) + ":" + detail::FromXml(node->name);
        }
        return detail::FromXml(node->name);
    default:
        return detail::FromXml(node->name);
    }
}

std::shared_ptr<CsXmlNode> CsXmlNode::GetParentNode()
{
    xmlNodePtr node = RequireNode(42);
    // An attribute has no parent in the DOM; its element is reached through the attribute map only.
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_DOCUMENT_NODE)
    {
        return {};
    }
    // The root element's parent is the document node. A detached node has a null parent and so
    // gives an empty pointer.
    return CreateNode(RefTo(GetNodeRef(), node->parent));
}

CsXmlNodeList CsXmlNode::GetChildNodes()
{
    xmlNodePtr node = RequireNode(43);
    CsXmlNodeList list;
    // The list is filled once and is not live: children added or removed later do not show in it.
    // The filter is needed because CreateNode throws for kinds that are not wrapped.
    for (xmlNodePtr child = FirstChildOf(node); child != nullptr; child = child->next)
    {
        if (detail::IsWrapped(child))
        {
            list.Add(CreateNode(RefTo(GetNodeRef(), child)));
        }
    }
    return list;
}

std::shared_ptr<CsXmlNode> CsXmlNode::GetFirstChild()
{
    // With a comment followed by an element below this node, the element is returned; when no
    // wrapped child exists the result is empty.
    return CreateNode(RefTo(GetNodeRef(), SkipForward(FirstChildOf(RequireNode(44)))));
}

std::shared_ptr<CsXmlNode> CsXmlNode::GetLastChild()
{
    return CreateNode(RefTo(GetNodeRef(), SkipBackward(LastChildOf(RequireNode(45)))));
}

std::shared_ptr<CsXmlNode> CsXmlNode::GetPreviousSibling()
{
    xmlNodePtr node = RequireNode(46);
    // libxml2 chains the attributes of an element through prev and next, so without this test an
    // attribute's neighbours would be returned as siblings, which the DOM does not allow.
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_DOCUMENT_NODE)
    {
        return {};
    }
    return CreateNode(RefTo(GetNodeRef(), SkipBackward(node->prev)));
}

std::shared_ptr<CsXmlNode> CsXmlNode::GetNextSibling()
{
    xmlNodePtr node = RequireNode(47);
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_DOCUMENT_NODE)
    {
        return {};
    }
    return CreateNode(RefTo(GetNodeRef(), SkipForward(node->next)));
}

CsXmlNamedNodeMap CsXmlNode::GetAttributes()
{
    // The node's kind is not tested here; a node other than an element gets a map that is empty.
    RequireNode(49);
    return CsXmlNamedNodeMap(GetNodeRef());
}

BOOL CsXmlNode::HasChildNodes()
{
    // Looks at the unfiltered child list: an element holding only a comment gives TRUE, while
    // GetFirstChild on it is empty.
    return FirstChildOf(RequireNode(53)) != nullptr ? TRUE : FALSE;
}

std::shared_ptr<CsXmlNode> CsXmlNode::SelectSingleNode(const CString& xpath)
{
    RequireNode(9);
    for (xmlNodePtr node : detail::EvalXPath(GetNodeRef(), xpath, 9))
    {
        if (detail::IsWrapped(node))
        {
            return CreateNode(RefTo(GetNodeRef(), node));
        }
    }
    return {};
}

std::shared_ptr<CsXmlElement> CsXmlNode::SelectSingleElement(const CString& xpath)
{
    RequireNode(67);
    // The first wrapped match decides. If it is a text node and an element comes after it, the
    // result is empty; the search does not go on to the element.
    for (xmlNodePtr node : detail::EvalXPath(GetNodeRef(), xpath, 67))
    {
        if (detail::IsWrapped(node))
        {
            if (node->type != XML_ELEMENT_NODE)
            {
                return {};
            }
            return std::make_shared<CsXmlElement>(RefTo(GetNodeRef(), node));
        }
    }
    return {};
}

CsXmlNodeList CsXmlNode::SelectNodes(const CString& xpath)
{
    RequireNode(57);
    CsXmlNodeList list;
    // Matches that are not wrapped are dropped, so the list can be shorter than the node-set the
    // expression selects.
    for (xmlNodePtr node : detail::EvalXPath(GetNodeRef(), xpath, 57))
    {
        if (detail::IsWrapped(node))
        {
            list.Add(CreateNode(RefTo(GetNodeRef(), node)));
        }
    }
    return list;
}

std::shared_ptr<CsXmlDocument> CsXmlNode::GetOwnerDocument()
{
    xmlNodePtr node = RequireNode(54);
    if (node->type == XML_DOCUMENT_NODE)
    {
        // An empty reference has neither node nor core, so RequireNode throws in the later calls
        // on this object.
        return std::make_shared<CsXmlDocument>(CsNodeRef{});
    }
    return std::make_shared<CsXmlDocument>(RefTo(GetNodeRef(), reinterpret_cast<xmlNodePtr>(node->doc)));
}

std::shared_ptr<CsXmlNode> CsXmlNode::CloneNode(BOOL deep)
{
    xmlNodePtr node = RequireNode(55);
    if (node->type == XML_DOCUMENT_NODE)
    {
        // A shallow copy of a document has no root element, since everything below the document
        // node is left out.
        xmlDocPtr copy = xmlCopyDoc(reinterpret_cast<xmlDocPtr>(node), deep ? 1 : 0);
        if (copy == nullptr)
        {
            Throw(55, E_OUTOFMEMORY);
        }
        // The copied document gets a core of its own and is independent of this one: neither keeps
        // the other alive, and nodes cannot be moved between them.
        auto core = std::make_shared<detail::CsXmlDocCore>();
        core->ReplaceDoc(copy);
        // The properties live in the core and not in the libxml2 document, so they are copied
        // separately; otherwise the clone would lose its XPath prefixes and its
        // AllowDocumentFunction setting.
        core->m_lstProperties = GetNodeRef().pCore->m_lstProperties;
        return std::make_shared<CsXmlDocument>(CsNodeRef{core, reinterpret_cast<xmlNodePtr>(copy)});
    }
    xmlNodePtr copy = nullptr;
    if (node->type == XML_ATTRIBUTE_NODE)
    {
        copy = reinterpret_cast<xmlNodePtr>(xmlCopyProp(nullptr, reinterpret_cast<xmlAttrPtr>(node)));
        if (copy != nullptr)
        {
            // An attribute copied without a target element belongs to no document yet, while
            // GetXml and GetOwnerDocument read this field.
            copy->doc = node->doc;
        }
    }
    else
    {
        // 1 copies everything below, 2 the node with its attributes and namespaces only.
        copy = xmlDocCopyNode(node, node->doc, deep ? 1 : 2);
    }
    if (copy == nullptr)
    {
        Throw(55, E_OUTOFMEMORY);
    }
    // The copy is linked into no tree, so freeing the document would not reach it; the core takes
    // charge of it before it is wrapped.
    GetNodeRef().pCore->AdoptOrphan(copy);
    return CreateNode(RefTo(GetNodeRef(), copy));
}

CString CsXmlNode::GetPrefix()
{
    xmlNodePtr node = RequireNode(58);
    // The type test must come first, because a document node has no ns field where xmlNodePtr
    // would look for it.
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns != nullptr)
    {
        return detail::FromXml(node->ns->prefix);
    }
    return CString();
}

CString CsXmlNode::GetNamespaceURI()
{
    xmlNodePtr node = RequireNode(59);
    if ((node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && node->ns != nullptr)
    {
        return detail::FromXml(node->ns->href);
    }
    return CString();
}

std::shared_ptr<CsXmlAttribute> CsXmlNode::AsAttribute()
{
    // Tests the class of this object, not the type of the node, and returns a separate object that
    // shares the same node and core.
    if (dynamic_cast<CsXmlAttribute*>(this) == nullptr)
    {
        detail::ThrowCode(13);
    }
    return std::make_shared<CsXmlAttribute>(GetNodeRef());
}

std::shared_ptr<CsXmlDocument> CsXmlNode::AsDocument()
{
    // There is no RequireNode here, so the document object without a node that GetOwnerDocument
    // gives for a document passes this conversion; it fails only when used.
    if (dynamic_cast<CsXmlDocument*>(this) == nullptr)
    {
        detail::ThrowCode(13);
    }
    return std::make_shared<CsXmlDocument>(GetNodeRef());
}

std::shared_ptr<CsXmlElement> CsXmlNode::AsElement()
{
    if (dynamic_cast<CsXmlElement*>(this) == nullptr)
    {
        detail::ThrowCode(13);
    }
    return std::make_shared<CsXmlElement>(GetNodeRef());
}
} // namespace CsXml
