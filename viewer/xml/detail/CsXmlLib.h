// SPDX-License-Identifier: MIT
#pragma once

// Private to viewer/xml: the one place these classes meet libxml2 as a whole. Errors become
// CsXmlException here, every parse takes the safe options, and the tree is changed only by calls that
// never free a node a wrapper may hold.

#include "common/CsList.h"
#include "platform/CString.h"
#include "platform/WinError.h"
#include "viewer/xml/detail/CsXmlDocCore.h"

#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace CsXml
{
class CsXmlNode;
}

namespace CsXml::detail
{
// Throws CsXmlException(code, hr, source, description) by pointer.
[[noreturn]] void Throw(int code, HRESULT hr, const CString& description = CString());
// The code-only form (HRESULT S_FALSE, empty texts).
[[noreturn]] void ThrowCode(int code);

inline const xmlChar* X(const CString& text)
{
    return reinterpret_cast<const xmlChar*>(text.GetString());
}
CString FromXml(const xmlChar* text);
// Takes a libxml2-allocated text and frees it.
CString TakeXml(xmlChar* text);

// Parse options for untrusted input: no network, no entity substitution, no external DTD or default
// attributes from it, no printing. keepBlanks FALSE drops blank text between elements.
int SafeParseOptions(bool keepBlanks);
// Parses bytes with the safe options; entity resolution is refused for every entity, so nothing
// outside the bytes is ever read. forcedEncoding (may be null) overrides the declaration. Null on
// failure, with the first error in error. A dictionary given is shared with the document (libxslt
// wants the documents of one transformation to share its names).
xmlDocPtr ParseSafe(const void* data, std::size_t size, const char* url, const char* forcedEncoding, bool keepBlanks,
                    CsParseErrorRecord& error, xmlDictPtr dictionary = nullptr);
// The largest file ReadDocumentFile reads, as the program's XML layer bounds its documents.
constexpr unsigned long long kMaxDocumentFileSize = 256ULL * 1024 * 1024;
// Reads a document file whole, never by libxml2 from a name that could also be a URL: only a regular file, opened
// without waiting (a FIFO must not hang the read), and only up to kMaxDocumentFileSize, checked before anything is
// read. False with the reason in refusal otherwise.
bool ReadDocumentFile(const CString& path, std::string& bytes, const char*& refusal);

// The kind of a node (CsXmlNodeKind values).
int KindOf(const xmlNode* node);
// Whether the node classes wrap this node (elements, attributes, texts, CDATA, documents).
bool IsWrapped(const xmlNode* node);

// The matches of an XPath 1.0 expression evaluated at node, in document order. Prefixes come from
// the core's "SelectionNamespaces". An expression that does not compile or evaluate throws code.
std::vector<xmlNodePtr> EvalXPath(const CsNodeRef& ref, const CString& xpath, int code);

// Links child under parent before ref (null ref: at the end). Never merges text nodes.
void LinkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref);
// Takes node out of its tree and records it as an orphan of the core.
void UnlinkToOrphan(CsXmlDocCore& core, xmlNodePtr node);
// Replaces the content of an element, attribute or text node by one text. The old children become
// orphans, so objects holding them stay valid.
void SetContentText(CsXmlDocCore& core, xmlNodePtr node, const CString& text);
// The elements below node (not node itself) whose qualified name is name ("*" for all), in
// document order, wrapped.
CsList<std::shared_ptr<CsXmlNode>> ElementsByTagName(const CsNodeRef& ref, xmlNodePtr node, const CString& name);
// Writes bytes to a new file beside path and renames it over path: a failure leaves an existing file
// as it was. False when the file could not be written.
bool WriteFileReplacing(const CString& path, const std::string& bytes);
// The text content of a node and everything below it.
CString GetContentText(const xmlNode* node);
} // namespace CsXml::detail
