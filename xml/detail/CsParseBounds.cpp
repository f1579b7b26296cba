// SPDX-License-Identifier: MIT
#include "xml/detail/CsParseBounds.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

namespace detail
{
namespace
{
// xml:id, whose values libxml2 registers as it parses, and Id in any namespace (the signature check's). A name libxml2
// could not split keeps its colons in its local name and counts as no Id.
bool IsIdAttribute(const xmlChar* localName, const xmlChar* prefix)
{
    if (localName[0] == 'I' && localName[1] == 'd' && localName[2] == '\0')
    {
        return true;
    }
    return localName[0] == 'i' && localName[1] == 'd' && localName[2] == '\0' && prefix != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(prefix), "xml") == 0;
}

// An element as libxml2 made it: the element, each attribute with the nodes of its value, each namespace declaration.
std::size_t NodesOf(const xmlNode* element)
{
    std::size_t count = 1;
    for (const xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next)
    {
        ++count;
        for (const xmlNode* part = attribute->children; part != nullptr; part = part->next)
        {
            ++count;
        }
    }
    for (const xmlNs* declaration = element->nsDef; declaration != nullptr; declaration = declaration->next)
    {
        ++count;
    }
    return count;
}

// Where libxml2 adds the node of a comment, a processing instruction or a declaration: the DTD being read, the open
// element, or the document.
const xmlNode* Container(const xmlParserCtxt* context)
{
    if (context->myDoc == nullptr)
    {
        return nullptr;
    }
    if (context->inSubset == 1 || context->inSubset == 2)
    {
        return reinterpret_cast<const xmlNode*>(context->inSubset == 1 ? context->myDoc->intSubset
                                                                       : context->myDoc->extSubset);
    }
    return context->node != nullptr ? context->node : reinterpret_cast<const xmlNode*>(context->myDoc);
}

// The last node of where a node is added, before and after a callback: a node more where it changed.
class Added
{
public:
    explicit Added(const xmlParserCtxt* context) : m_pContext(context), m_pLast(Last(Container(context))) {}
    std::size_t Count() const
    {
        const xmlNode* const container = Container(m_pContext);
        return container != nullptr && container->last != nullptr && container->last != m_pLast ? 1 : 0;
    }

private:
    static const xmlNode* Last(const xmlNode* container) { return container != nullptr ? container->last : nullptr; }

    const xmlParserCtxt* m_pContext;
    const xmlNode* m_pLast;
};

// The notations of the document's DTD, kept in a table of their own.
std::size_t Notations(const xmlParserCtxt* context)
{
    const xmlDtd* const dtd = context->myDoc != nullptr ? context->myDoc->intSubset : nullptr;
    const int size =
        dtd != nullptr && dtd->notations != nullptr ? xmlHashSize(static_cast<xmlHashTablePtr>(dtd->notations)) : 0;
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}
} // namespace

// The replacements of the context's callbacks. Each counts the nodes libxml2 added, not its own calls: a text or CDATA
// section reaches its callback in pieces that libxml2 joins into one node, and a declaration made twice adds nothing.
struct CsParseBounds::Callbacks
{
    static CsParseBounds& Of(void* context)
    {
        return *static_cast<CsParseBounds*>(static_cast<xmlParserCtxtPtr>(context)->_private);
    }

    static void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                             const xmlChar** attributes)
    {
        CsParseBounds& self = Of(context);
        const xmlNode* const parent = self.m_pContext->node;
        self.m_pDefaults->startElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                                         defaultedCount, attributes);
        // libxml2 hands each attribute over as five strings: its local name and prefix first.
        for (int i = 0; i < attributeCount; ++i)
        {
            self.m_nIds += IsIdAttribute(attributes[5 * i], attributes[5 * i + 1]) ? 1 : 0;
        }
        const xmlNode* const element = self.m_pContext->node;
        if (element != nullptr && element != parent)
        {
            self.m_nNodes += NodesOf(element);
        }
    }

    static void Text(void* context, const xmlChar* text, int length)
    {
        CsParseBounds& self = Of(context);
        const xmlNode* const parent = self.m_pContext->node;
        const xmlNode* const last = parent != nullptr ? parent->last : nullptr;
        self.m_pDefaults->characters(context, text, length);
        self.m_nNodes += parent != nullptr && parent->last != last ? 1 : 0;
    }

    static void CData(void* context, const xmlChar* text, int length)
    {
        CsParseBounds& self = Of(context);
        const xmlNode* const parent = self.m_pContext->node;
        const xmlNode* const last = parent != nullptr ? parent->last : nullptr;
        self.m_pDefaults->cdataBlock(context, text, length);
        self.m_nNodes += parent != nullptr && parent->last != last ? 1 : 0;
    }

    static void Comment(void* context, const xmlChar* text)
    {
        CsParseBounds& self = Of(context);
        const Added added(self.m_pContext);
        self.m_pDefaults->comment(context, text);
        self.m_nNodes += added.Count();
    }

    static void Instruction(void* context, const xmlChar* target, const xmlChar* data)
    {
        CsParseBounds& self = Of(context);
        const Added added(self.m_pContext);
        self.m_pDefaults->processingInstruction(context, target, data);
        self.m_nNodes += added.Count();
    }

    static void InternalSubset(void* context, const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId)
    {
        CsParseBounds& self = Of(context);
        const xmlDoc* const doc = self.m_pContext->myDoc;
        const xmlDtd* const before = doc != nullptr ? doc->intSubset : nullptr;
        self.m_pDefaults->internalSubset(context, name, publicId, systemId);
        self.m_nNodes += doc != nullptr && doc->intSubset != nullptr && doc->intSubset != before ? 1 : 0;
    }

    // The content model's particles are counted by the start-tag scan, which reads them before the parser does.
    static void ElementDeclaration(void* context, const xmlChar* name, int type, xmlElementContentPtr content)
    {
        CsParseBounds& self = Of(context);
        const Added added(self.m_pContext);
        self.m_pDefaults->elementDecl(context, name, type, content);
        self.m_nNodes += added.Count();
    }

    static void NotationDeclaration(void* context, const xmlChar* name, const xmlChar* publicId,
                                    const xmlChar* systemId)
    {
        CsParseBounds& self = Of(context);
        const std::size_t before = Notations(self.m_pContext);
        self.m_pDefaults->notationDecl(context, name, publicId, systemId);
        const std::size_t after = Notations(self.m_pContext);
        self.m_nNodes += after > before ? after - before : 0;
    }
};

CsParseBounds::CsParseBounds(const Bounds& bounds) : m_bounds(bounds) {}

CsParseBounds::~CsParseBounds() = default;

void CsParseBounds::Attach(xmlParserCtxt* context)
{
    m_pContext = context;
    m_pDefaults = std::make_unique<xmlSAXHandler>(*context->sax);
    if (context->dict != nullptr)
    {
        // The strings libxml2 puts into the dictionary itself when the parse starts are put there now, so that they
        // count as no name of the document.
        const xmlChar* const own[] = {BAD_CAST "xml", BAD_CAST "xmlns", XML_XML_NAMESPACE};
        for (const xmlChar* name : own)
        {
            xmlDictLookup(context->dict, name, -1);
        }
        m_nDictionaryBefore = static_cast<std::size_t>(xmlDictSize(context->dict));
    }
    context->_private = this;
    xmlSAXHandler& sax = *context->sax;
    if (sax.startElementNs != nullptr)
    {
        sax.startElementNs = Callbacks::StartElement;
    }
    if (sax.characters != nullptr)
    {
        // libxml2 looks for blanks it may drop only where the two callbacks differ: where they are one, they stay one.
        if (sax.ignorableWhitespace == sax.characters)
        {
            sax.ignorableWhitespace = Callbacks::Text;
        }
        sax.characters = Callbacks::Text;
    }
    if (sax.cdataBlock != nullptr)
    {
        sax.cdataBlock = Callbacks::CData;
    }
    if (sax.comment != nullptr)
    {
        sax.comment = Callbacks::Comment;
    }
    if (sax.processingInstruction != nullptr)
    {
        sax.processingInstruction = Callbacks::Instruction;
    }
    if (sax.internalSubset != nullptr)
    {
        sax.internalSubset = Callbacks::InternalSubset;
    }
    if (sax.elementDecl != nullptr)
    {
        sax.elementDecl = Callbacks::ElementDeclaration;
    }
    if (sax.notationDecl != nullptr)
    {
        sax.notationDecl = Callbacks::NotationDeclaration;
    }
}

bool CsParseBounds::Check(std::size_t otherNodes, const xmlDoc* doc)
{
    if (m_eRefusal != rNone)
    {
        return false;
    }
    if (doc == nullptr && m_pContext != nullptr)
    {
        doc = m_pContext->myDoc;
    }
    const int table = doc != nullptr && doc->ids != nullptr ? xmlHashSize(static_cast<xmlHashTablePtr>(doc->ids)) : 0;
    const std::size_t registered = table > 0 ? static_cast<std::size_t>(table) : 0;
    const int dictionary = m_pContext != nullptr && m_pContext->dict != nullptr ? xmlDictSize(m_pContext->dict) : 0;
    const std::size_t added = dictionary > 0 && static_cast<std::size_t>(dictionary) > m_nDictionaryBefore
                                  ? static_cast<std::size_t>(dictionary) - m_nDictionaryBefore
                                  : 0;
    m_nNames = added > registered ? added - registered : 0;
    m_nIdsRead = m_nIds > registered ? m_nIds : registered;
    m_nNodesRead = m_nNodes + otherNodes;
    if (m_nIdsRead > m_bounds.nMaxIds)
    {
        m_eRefusal = rTooManyIds;
    }
    else if (m_nNames > m_bounds.nMaxNames)
    {
        m_eRefusal = rTooManyNames;
    }
    else if (m_nNodesRead > m_bounds.nMaxNodes)
    {
        m_eRefusal = rTooManyNodes;
    }
    return m_eRefusal == rNone;
}

std::string CsParseBounds::GetMessage() const
{
    switch (m_eRefusal)
    {
    case rTooManyNames:
        return "The document holds more than " + std::to_string(m_bounds.nMaxNames) +
               " distinct names, namespaces and short values.";
    case rTooManyIds:
        return "The document holds more than " + std::to_string(m_bounds.nMaxIds) + " ID attributes.";
    case rTooManyNodes:
        return "The document makes more than " + std::to_string(m_bounds.nMaxNodes) + " nodes.";
    default:
        return "";
    }
}
} // namespace detail
