// SPDX-License-Identifier: MIT
#include "viewer/xml/detail/CsXmlLib.h"

#include "common/CsFileUtils.h"
#include "common/CsText.h"
#include "viewer/xml/CsXmlException.h"
#include "viewer/xml/CsXmlNode.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace CsXml::detail
{
// Wraps libxml2 for the node classes: bytes are read from disk and parsed into a tree, the tree is
// queried by XPath or tag name, and its links and text are changed in place. ParseSafe puts a
// ParseState behind the parser context, and the SAX handlers write the first problem through it
// into the caller's error record. Nodes taken out of a tree go to the CsXmlDocCore as orphans
// instead of being freed, so a node pointer held elsewhere stays usable while the core lives.
// Query failures leave as a CsXmlException thrown by pointer, while parsing and file functions
// report failure through their return value.
void Throw(int code, HRESULT hr, const CString& description)
{
    throw new CsXmlException(code, hr, CString(XmlSource), description);
}

void ThrowCode(int code)
{
    throw new CsXmlException(code);
}

// Null becomes an empty string, so callers can pass optional fields such as a node's content
// unchecked, but they cannot tell a missing text from an empty one.
CString FromXml(const xmlChar* text)
{
    return text == nullptr ? CString() : CString(reinterpret_cast<const char*>(text));
}

// Copies first and frees second. Pass only a text the caller owns: a pointer into the tree, such
// as a node's name, would be freed while the tree still uses it.
CString TakeXml(xmlChar* text)
{
    CString result = FromXml(text);
    xmlFree(text);
    return result;
}

// Blank handling is the only choice a caller has; the network, printing and line number flags are
// set either way.
int SafeParseOptions(bool keepBlanks)
{
    // XML_PARSE_BIG_LINES: lines past 65,535 are kept, so that every line reported is the file's.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
    if (!keepBlanks)
    {
        options |= XML_PARSE_NOBLANKS;
    }
    return options;
}

namespace
{
// Lives on ParseSafe's stack for one parse and is reached by the handlers through the context's
// _private field. The data pointer and size let them quote the source line of an error.
struct ParseState
{
    CsParseErrorRecord* pError;
    const char* pData;
    std::size_t nSize;
    // Set with the first recorded error and tested before recording another, because later errors
    // are often just consequences of the first.
    bool bHasError = false;
    bool bEntityDeclared = false;
};

// libxml2 asks this for every external entity and for the external DTD subset: nothing is loaded.
xmlParserInputPtr RefuseEntity(void* /*ctx*/, const xmlChar* /*publicId*/, const xmlChar* /*systemId*/)
{
    return nullptr;
}

CString LineOf(const char* data, std::size_t size, long line)
{
    std::size_t start = 0;
    for (long current = 1; current < line && start < size; ++start)
    {
        if (data[start] == '\n')
        {
            ++current;
        }
    }
    std::size_t end = start;
    // Stopping at '\r' as well keeps the carriage return of a CRLF file out of the quoted text.
    while (end < size && data[end] != '\n' && data[end] != '\r')
    {
        ++end;
    }
    return start < size ? CString(data + start, static_cast<int>(end - start)) : CString();
}

// A document that declares entities is refused while its DTD is read, before any entity can be referenced
// (whose text would otherwise be dropped without a word, or expand without bound): the rule of the
// program's XML layer.
void RefuseEntityDeclaration(void* ctx, const xmlChar* /*name*/, int /*type*/, const xmlChar* /*publicId*/,
                             const xmlChar* /*systemId*/, xmlChar* /*content*/)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    auto* state = ctxt != nullptr ? static_cast<ParseState*>(ctxt->_private) : nullptr;
    if (state != nullptr && !state->bHasError)
    {
        state->bEntityDeclared = true;
        state->bHasError = true;
        CsParseErrorRecord& record = *state->pError;
        record.errorCode = XML_ERR_ENTITY_BOUNDARY;
        record.reason = "The document declares entities in its DTD, which is not accepted.";
        record.line = ctxt->input != nullptr ? ctxt->input->line : 0;
        record.linepos = ctxt->input != nullptr ? ctxt->input->col : 0;
        record.srcText = LineOf(state->pData, state->nSize, record.line);
    }
    // Halts the parser at the declaration, so the rest of the DTD and the document body are not
    // processed.
    xmlStopParser(ctxt);
}

// The parser reports unparsed (NDATA) entities through a separate callback, so this one forwards
// to the same refusal. The type 0 and the null content are placeholders, which the target ignores.
void RefuseUnparsedEntityDeclaration(void* ctx, const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId,
                                     const xmlChar* /*notationName*/)
{
    RefuseEntityDeclaration(ctx, name, 0, publicId, systemId, nullptr);
}

void RecordError(void* userData, xmlErrorPtr error)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* state = ctxt != nullptr ? static_cast<ParseState*>(ctxt->_private) : nullptr;
    // Warnings are below XML_ERR_ERROR and leave no record. Of the remaining reports only the
    // first is kept.
    if (state == nullptr || error == nullptr || state->bHasError || error->level < XML_ERR_ERROR)
    {
        return;
    }
    state->bHasError = true;
    CsParseErrorRecord& record = *state->pError;
    // Falls back to 1 so that a recorded error never carries code 0, the value of an untouched
    // record.
    record.errorCode = error->code != 0 ? error->code : 1;
    record.reason = CString(error->message != nullptr ? error->message : "");
    // libxml2 ends its messages with a line break, which is trimmed here.
    record.reason.TrimRight();
    record.line = error->line;
    // For parser errors libxml2 delivers the column in int2.
    record.linepos = error->int2;
    if (ctxt->input != nullptr && ctxt->input->cur != nullptr && ctxt->input->base != nullptr)
    {
        // consumed counts the bytes already discarded from the front of the input buffer, and cur
        // - base is the offset within what is left. With 4000 bytes discarded and the cursor 96
        // bytes into the buffer, the position is 4096.
        record.filepos = static_cast<long>(ctxt->input->consumed + (ctxt->input->cur - ctxt->input->base));
    }
    record.srcText = LineOf(state->pData, state->nSize, record.line);
}

struct ParserDeleter
{
    void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};
} // namespace

// Callers must judge success by the returned pointer, not by the error record: an error that
// leaves the document well-formed, such as an undeclared namespace prefix, fills the record and
// the document is still returned. The caller owns the returned document.
xmlDocPtr ParseSafe(const void* data, std::size_t size, const char* url, const char* forcedEncoding, bool keepBlanks,
                    CsParseErrorRecord& error, xmlDictPtr dictionary)
{
    // Clears what an earlier parse left in the record. The URL is set at once, so each failure
    // path below carries it.
    error = CsParseErrorRecord();
    error.url = CString(url != nullptr ? url : "");
    // The upper bound matters because xmlCtxtReadMemory takes the size as an int.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX))
    {
        error.errorCode = XML_ERR_DOCUMENT_EMPTY;
        error.reason = "The document is empty.";
        return nullptr;
    }
    std::unique_ptr<xmlParserCtxt, ParserDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt)
    {
        error.errorCode = XML_ERR_NO_MEMORY;
        error.reason = "Out of memory.";
        return nullptr;
    }
    if (dictionary != nullptr)
    {
        // The context gives up its own dictionary and takes the shared one before any name is
        // interned. The extra reference balances the one xmlFreeParserCtxt releases, so the
        // caller's own reference is untouched.
        xmlDictFree(ctxt->dict);
        ctxt->dict = dictionary;
        xmlDictReference(dictionary);
    }
    ParseState state{&error, static_cast<const char*>(data), size};
    ctxt->_private = &state;
    // The handlers must be in place before xmlCtxtReadMemory, which runs the whole parse in one
    // call.
    ctxt->sax->resolveEntity = RefuseEntity;
    ctxt->sax->serror = RecordError;
    ctxt->sax->entityDecl = RefuseEntityDeclaration;
    ctxt->sax->unparsedEntityDecl = RefuseUnparsedEntityDeclaration;
    // The handlers receive this pointer and cast it back to the parser context to find the
    // ParseState.
    ctxt->userData = ctxt.get();
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), static_cast<const char*>(data), static_cast<int>(size), url,
                                      forcedEncoding, SafeParseOptions(keepBlanks));
    // The entity flag is tested on its own, so that the refusal does not depend on how the halted
    // parser leaves wellFormed. xmlFreeDoc accepts null, so one branch serves all three cases.
    if (doc == nullptr || !ctxt->wellFormed || state.bEntityDeclared)
    {
        xmlFreeDoc(doc);
        // Supplies a reason when the parse failed without a handler having recorded one, so that a
        // null result always comes with an error.
        if (!state.bHasError)
        {
            error.errorCode = XML_ERR_INTERNAL_ERROR;
            error.reason = "The document could not be parsed.";
        }
        return nullptr;
    }
    return doc;
}

// refusal is written only on failure and points to a string literal, so the caller must not free
// it. An empty file succeeds with empty bytes; ParseSafe is what rejects those.
bool ReadDocumentFile(const CString& path, std::string& bytes, const char*& refusal)
{
    bytes.clear();
    CsFileUtils::ReadRefusal why = CsFileUtils::rrNone;
    std::uint64_t size = 0;
    const int fd = CsFileUtils::OpenForReading(path, why, &size);
    if (fd < 0)
    {
        refusal = why == CsFileUtils::rrNotRegularFile ? "The path does not name a regular file."
                                                        : "The file cannot be read.";
        return false;
    }
    // Closes the descriptor on every return below, including the size refusal.
    struct FdCloser
    {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};
    // Tested before the resize, so an oversized file costs no allocation.
    if (size > kMaxDocumentFileSize)
    {
        refusal = "The file is larger than the limit for documents.";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // read may deliver fewer bytes than asked for, so the loop continues at offset done until the
    // buffer is full. A call interrupted by a signal is simply repeated.
    while (done < bytes.size())
    {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
        {
            continue;
        }
        if (got <= 0)
        {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    // A file that shrank while it was read is read as far as it goes; one that grew is read up to its size.
    bytes.resize(done);
    return true;
}

// CDATA sections, comments and processing instructions all come out as NodeKindOther, so code that
// must tell them apart has to look at node->type.
int KindOf(const xmlNode* node)
{
    switch (node->type)
    {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
        return NodeKindDocument;
    case XML_ELEMENT_NODE:
        return NodeKindElement;
    case XML_ATTRIBUTE_NODE:
        return NodeKindAttribute;
    case XML_TEXT_NODE:
        return NodeKindText;
    default:
        return NodeKindOther;
    }
}

// CDATA needs its own test because KindOf reports it as NodeKindOther, like the node types that
// are not wrapped. Null is accepted and gives false.
bool IsWrapped(const xmlNode* node)
{
    return node != nullptr && (KindOf(node) != NodeKindOther || node->type == XML_CDATA_SECTION_NODE);
}

namespace
{
struct XPathContextDeleter
{
    void operator()(xmlXPathContextPtr ctxt) const { xmlXPathFreeContext(ctxt); }
};
struct XPathObjectDeleter
{
    void operator()(xmlXPathObjectPtr object) const { xmlXPathFreeObject(object); }
};

struct XPathErrors
{
    CString strFirst;
};

// Keeps the first message only; EvalXPath uses it as the exception's description.
void RecordXPathError(void* userData, xmlErrorPtr error)
{
    auto* errors = static_cast<XPathErrors*>(userData);
    if (errors != nullptr && error != nullptr && errors->strFirst.IsEmpty() && error->message != nullptr)
    {
        errors->strFirst = CString(error->message);
        errors->strFirst.TrimRight();
    }
}

// "xmlns:p='uri' xmlns:q="uri"" as the selection-namespaces property holds them.
void RegisterSelectionNamespaces(xmlXPathContextPtr ctxt, const CString& declarations)
{
    const std::string& text = declarations.Str();
    std::size_t pos = 0;
    while ((pos = text.find("xmlns:", pos)) != std::string::npos)
    {
        const std::size_t nameStart = pos + 6;
        const std::size_t equals = text.find('=', nameStart);
        if (equals == std::string::npos || equals + 1 >= text.size())
        {
            break;
        }
        std::string prefix = text.substr(nameStart, equals - nameStart);
        while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == '\t'))
        {
            prefix.pop_back();
        }
        std::size_t quote = equals + 1;
        while (quote < text.size() && (text[quote] == ' ' || text[quote] == '\t'))
        {
            ++quote;
        }
        if (quote >= text.size() || (text[quote] != '\'' && text[quote] != '"'))
        {
            // A value without a quote is skipped and the search goes on behind its '='. That
            // position is past the current match, so the loop always advances.
            pos = equals;
            continue;
        }
        // The closing quote must be the same character as the opening one, so a URI may contain
        // the other kind. If it is missing, scanning ends, and the declarations registered so far
        // stay in force.
        const std::size_t close = text.find(text[quote], quote + 1);
        if (close == std::string::npos)
        {
            break;
        }
        const std::string uri = text.substr(quote + 1, close - quote - 1);
        if (!prefix.empty())
        {
            xmlXPathRegisterNs(ctxt, reinterpret_cast<const xmlChar*>(prefix.c_str()),
                               reinterpret_cast<const xmlChar*>(uri.c_str()));
        }
        pos = close + 1;
    }
}
} // namespace

// The pointers returned belong to the tree, not to the caller. They stay usable as long as the
// core is held, so keep a reference to it while using them.
std::vector<xmlNodePtr> EvalXPath(const CsNodeRef& ref, const CString& xpath, int code)
{
    if (ref.pNode == nullptr || !ref.pCore)
    {
        Throw(code, E_POINTER);
    }
    // The document is taken from the node and not from the core, because after a reload the node
    // may belong to a retired document. A document node is itself the document.
    xmlDocPtr doc = ref.pNode->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(ref.pNode) : ref.pNode->doc;
    std::unique_ptr<xmlXPathContext, XPathContextDeleter> ctxt(xmlXPathNewContext(doc));
    if (!ctxt)
    {
        Throw(code, E_OUTOFMEMORY);
    }
    XPathErrors errors;
    ctxt->error = RecordXPathError;
    ctxt->userData = &errors;
    ctxt->node = ref.pNode;
    const auto found = ref.pCore->m_lstProperties.find("SelectionNamespaces");
    if (found != ref.pCore->m_lstProperties.end())
    {
        RegisterSelectionNamespaces(ctxt.get(), found->second.strValue);
    }
    std::unique_ptr<xmlXPathObject, XPathObjectDeleter> result(xmlXPathEvalExpression(X(xpath), ctxt.get()));
    // A null result means the expression failed to compile or evaluate. A valid expression that
    // matches nothing arrives as a node set and gives an empty vector.
    if (!result)
    {
        Throw(code, E_FAIL,
              errors.strFirst.IsEmpty() ? CString("The XPath expression is not valid.") : errors.strFirst);
    }
    // Rejects expressions that yield a number, string or boolean, such as count(//a).
    if (result->type != XPATH_NODESET)
    {
        Throw(code, E_FAIL, CString("The XPath expression does not select nodes."));
    }
    std::vector<xmlNodePtr> nodes;
    if (result->nodesetval != nullptr)
    {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
        {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            // Namespace nodes are copies owned by the result, not nodes of the tree.
            if (node != nullptr && node->type != XML_NAMESPACE_DECL)
            {
                nodes.push_back(node);
            }
        }
    }
    return nodes;
}

// child must already be outside every tree: its old parent and siblings are not updated here. A
// non-null ref must be a child of parent, and it is ignored for attributes, which are appended to
// the property list.
void LinkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref)
{
    if (child->doc != parent->doc)
    {
        // Moves the whole subtree to the new document, so that the doc pointer of each node
        // matches the tree it is in.
        xmlSetTreeDoc(child, parent->doc);
    }
    if (child->type == XML_ATTRIBUTE_NODE)
    {
        // Attributes hang on the element's properties list, not on children, and have no tail
        // pointer, so the end is found by walking. No check is made for an existing attribute of
        // the same name.
        auto* attr = reinterpret_cast<xmlAttrPtr>(child);
        attr->parent = parent;
        attr->prev = nullptr;
        attr->next = nullptr;
        if (parent->properties == nullptr)
        {
            parent->properties = attr;
            return;
        }
        xmlAttrPtr last = parent->properties;
        while (last->next != nullptr)
        {
            last = last->next;
        }
        last->next = attr;
        attr->prev = last;
        return;
    }
    child->parent = parent;
    // Appending must keep parent->last right and, for an empty parent, set children too. Inserting
    // before ref below never changes last, because ref stays behind the child.
    if (ref == nullptr)
    {
        child->prev = parent->last;
        child->next = nullptr;
        if (parent->last != nullptr)
        {
            parent->last->next = child;
        }
        else
        {
            parent->children = child;
        }
        parent->last = child;
        return;
    }
    child->next = ref;
    child->prev = ref->prev;
    if (ref->prev != nullptr)
    {
        ref->prev->next = child;
    }
    else
    {
        parent->children = child;
    }
    ref->prev = child;
}

void UnlinkToOrphan(CsXmlDocCore& core, xmlNodePtr node)
{
    // An ID attribute (xml:id, or declared by the DTD) leaves the document's ID table with the node,
    // so that the table never leads to an attribute outside the tree.
    if (node->type == XML_ATTRIBUTE_NODE && node->doc != nullptr)
    {
        xmlRemoveID(node->doc, reinterpret_cast<xmlAttrPtr>(node));
    }
    // Must come before AdoptOrphan's record matters: the core frees an orphan only if its parent
    // link is null when the core dies.
    xmlUnlinkNode(node);
    core.AdoptOrphan(node);
}

void SetContentText(CsXmlDocCore& core, xmlNodePtr node, const CString& text)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_COMMENT_NODE ||
        node->type == XML_PI_NODE)
    {
        // These node types hold their text directly and have no children, so it is replaced in
        // place and nothing becomes an orphan.
        xmlNodeSetContent(node, nullptr);
        xmlNodeAddContentLen(node, X(text), text.GetLength());
        return;
    }
    // Each pass removes the current first child, and unlinking moves children on to the next, so
    // the loop ends with an empty list.
    while (node->children != nullptr)
    {
        UnlinkToOrphan(core, node->children);
    }
    if (text.IsEmpty())
    {
        return;
    }
    xmlNodePtr textNode = xmlNewDocTextLen(node->doc, X(text), text.GetLength());
    // The old children are already orphans here, so on this failure the node is left empty. Unlike
    // the errors raised by Throw, this one is thrown by value.
    if (textNode == nullptr)
    {
        throw std::bad_alloc();
    }
    LinkChild(node, textNode, nullptr);
}

namespace
{
// Appends text in document order, descending into elements and skipping comments and processing
// instructions: for <a>x<b>y</b><!--z-->w</a> it collects "xyw".
void AppendContent(const xmlNode* node, std::string& out)
{
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    {
        switch (child->type)
        {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (child->content != nullptr)
            {
                out += reinterpret_cast<const char*>(child->content);
            }
            break;
        case XML_ELEMENT_NODE:
            AppendContent(child, out);
            break;
        default:
            // Entity references are not expanded here: their text could be far larger than the
            // document (nested entities), and their content is not part of the tree we were given.
            break;
        }
    }
}
} // namespace

namespace
{
// Uses the prefix as written in the document, not the namespace URI, so two prefixes bound to the
// same URI give different names.
CString QualifiedName(const xmlNode* node)
{
    if (node->ns != nullptr && node->ns->prefix != nullptr)
    {
        return FromXml(node->ns->prefix) + ":" + FromXml(node->name);
    }
    return FromXml(node->name);
}

// Walks the subtree depth first and adds an element before its descendants, which yields document
// order. It descends into matching elements too, so nested matches are all found.
void CollectElements(const CsNodeRef& ref, xmlNodePtr node, const CString& name, bool all,
                     CsList<std::shared_ptr<CsXmlNode>>& out)
{
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
        {
            continue;
        }
        if (all || QualifiedName(child) == name)
        {
            out.Add(CsXmlNode::CreateNode(CsNodeRef{ref.pCore, child}));
        }
        CollectElements(ref, child, name, all, out);
    }
}
} // namespace

CsList<std::shared_ptr<CsXmlNode>> ElementsByTagName(const CsNodeRef& ref, xmlNodePtr node, const CString& name)
{
    CsList<std::shared_ptr<CsXmlNode>> out;
    CollectElements(ref, node, name, name == "*", out);
    return out;
}

// Leaf nodes return their own content, so a comment asked for directly gives its text although it
// is left out of its parent's. A document gives the text of its root element, or an empty string
// when it has none.
CString GetContentText(const xmlNode* node)
{
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_COMMENT_NODE ||
        node->type == XML_PI_NODE)
    {
        return FromXml(node->content);
    }
    std::string out;
    if (node->type == XML_DOCUMENT_NODE)
    {
        const xmlNode* root = xmlDocGetRootElement(reinterpret_cast<const xmlDoc*>(node));
        if (root != nullptr)
        {
            AppendContent(root, out);
        }
    }
    else
    {
        AppendContent(node, out);
    }
    return CString(out);
}
bool WriteFileReplacing(const CString& path, const std::string& bytes)
{
    // The temporary file is created beside the target because rename cannot cross file systems.
    // mkstemp replaces the six X characters in the buffer, so temp holds the real name afterwards.
    std::string temp = path.Str() + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
    {
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size())
    {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        ok = written > 0;
        done += ok ? static_cast<std::size_t>(written) : 0;
    }
    // The call stands before "&& ok" so that fsync and close run even after a failed write.
    // Syncing before the rename keeps the new name from pointing to data that has not reached the
    // disk.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.GetString()) != 0)
    {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
} // namespace CsXml::detail
