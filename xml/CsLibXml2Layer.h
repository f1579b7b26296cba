// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCPConverter.h"
#include "platform/CString.h"
#include "xml/CsXmlElementPtr.h"
#include "xml/CsXmlNodePtr.h"
#include "xml/CsXmlSchemaValidationException.h"
#include "xml/MarkoraExport.h"

#include <cstddef>
#include <string>

struct _xmlDict;
struct _xmlDoc;
struct _xmlNode;
class CsXmlNode;

// The one place where the XML library meets libxml2 as a whole: its counted start-up and tear-down,
// the factory that wraps libxml2 nodes into node objects, the mapping between libxml2's character
// sets and our code pages, and the parse rules every parse of this library follows.
//
// Untrusted input: documents come from anyone, so no parse uses libxml2's global defaults for DTDs
// and entities. Every parse takes GetParseOptions() (no network, no entity substitution, no
// external DTD, no default attributes from a DTD, libxml2's limits on depth and sizes kept), and
// the external-entity loader that start-up installs refuses every resource except the ones
// registered with RegisterMemoryEntity; local files only inside a LocalFileScope. A document that
// declares entities is refused while it is read, so no entity can expand in any later step. Read
// documents with ParseFile/ParseMemory, never with xmlParseFile or xmlReadFile, which open the
// path (or URL) through that loader.
//
// The parser is handed UTF-8 only: a document in another encoding is decoded first (detail/CsInputDecoder.h), so
// that the bounds on start tags (detail/CsStartTagScan.h) hold on exactly what libxml2 reads.
class MARKORA_API CsLibXml2Layer
{
public:
    // Takes one reference on libxml2; 1 when the caller may use it. The start-up from a count of 0
    // happens only on the library's main thread, the thread of the very first start-up (libxml2's own
    // xmlIsMainThread on Linux answers yes for any thread that touched it first, so we keep the record
    // ourselves); elsewhere it returns 0 and changes nothing. While the count is above 0 any thread
    // only counts.
    static int InitializeLibrary();
    // Releases one reference; the last one cleans libxml2 up, then the shared schema-error list, then
    // the signature engine. With the count at 0 it does nothing.
    static void UninitializeLibrary();
    static int GetInitializationCount();

    // A new node object for an element or attribute node, with owner (as a rule the document) recorded
    // as its owner; an empty handle for a null node and for every other node kind (text, comment,
    // document ...). Each call makes a new object, as selections and the root getter expect; the
    // objects standing for one libxml2 node share its ownership through the node registry
    // (detail/CsXmlNodeRegistry.h), so a node outside any tree is freed once, by the last of them,
    // and every object keeps its document alive.
    static CsXmlNodePtr CreateNode(_xmlNode* node, CsXmlNode* owner);
    // CreateNode converted without a kind test: an empty handle when the node is not an element.
    static CsXmlElementPtr CreateElement(_xmlNode* node, CsXmlNode* owner);

    // libxml2 character set (xmlCharEncoding) to code page: UTF-8 65001, ISO 8859-1 28591,
    // ISO 8859-2 28592, anything else 0 (the ANSI code page).
    static CsCPConverter::CodePage GetCodePage(int charset);
    // The encoding name given to libxml2 when a document read in that code page is saved. The ISO
    // names are "8859-1" and "8859-2", without "ISO-"; UTF-8 and the ANSI code page (UTF-8 here) give
    // "utf-8"; anything unlisted gives "windows-1250".
    static CString GetDocumentCharset(CsCPConverter::CodePage codePage);

    // Saves with libxml2's defaults (no encoding named, no options). The file is written beside the
    // target and renamed over it, so a failed save leaves an existing file as it was. 1 when saved;
    // the document is never freed.
    static int SaveToFile(_xmlDoc** doc, const CString& path);
    // The same into out; 1 when saved, out unchanged otherwise.
    static int SaveToString(_xmlDoc** doc, CString& out);
    // The document's bytes as xmlSaveDoc writes them under options (xmlSaveOption), no encoding named; false,
    // with out holding what was written so far, when the save fails.
    static bool SaveToBytes(_xmlDoc* doc, std::string& out, int options);
    // Canonical XML 1.0 with comments, whole document. On 1 *out holds a buffer the caller frees with
    // xmlFree; on 0 it holds nothing.
    static int CanonizeXmlDoc(_xmlDoc* doc, unsigned char** out);

    // Only meaningful with libxml2's debugging allocator compiled in; no operation relies on them.
    static int GetMemoryUsed();
    static void DumpMemory();

    // The options of every parse of untrusted XML: XML_PARSE_NONET, XML_PARSE_NOERROR and
    // XML_PARSE_NOWARNING (the library never prints), XML_PARSE_BIG_LINES (lines past 65,535 kept), and never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or
    // XML_PARSE_DTDATTR. Callers may add formatting options such as XML_PARSE_NOBLANKS.
    static int GetParseOptions();
    // Parses bytes with GetParseOptions() plus extraOptions (XML_PARSE_HUGE and the DTD options are
    // dropped); url only sets the base URI. The caller frees the result with xmlFreeDoc; null when
    // the bytes do not parse or are refused, GetLastParseError then says why.
    static _xmlDoc* ParseMemory(const void* data, std::size_t size, const CString& url, int extraOptions = 0);
    // Parses a regular file as ParseMemory does, reading it in the parser's own chunks (never whole,
    // never twice); null when it cannot be read, is larger than the limit or does not parse.
    static _xmlDoc* ParseFile(const CString& path, int extraOptions = 0);
    // The same parses into a given dictionary, for the parts of a stylesheet that must share it.
    static _xmlDoc* ParseWithDictionary(const void* data, std::size_t size, const CString& url, int extraOptions,
                                        _xmlDict* dictionary);
    static _xmlDoc* ParseFileWithDictionary(const CString& path, int extraOptions, _xmlDict* dictionary);

    // Why the last parse on this thread gave no document, as a record the viewer can show: code
    // XML_FILE_PARSE_FAILED with the parser's first fatal error (libxml2's code, line, column, and what
    // it found as a ParseProblem with the names it concerns) or one of our refusals (its LoadReason), or
    // LOAD_FAILED for input that was never parsed (a file that cannot be read, an empty one, one over
    // the size limit). The message is our English and never quotes the input. Code 0, line -1 and an
    // empty message after a parse that succeeded.
    static CsXmlSchemaValidationException GetLastParseError();

    // The largest document, in bytes, that a parse accepts (files and texts alike). Process-wide.
    static constexpr std::size_t DEFAULT_MAX_DOCUMENT_SIZE = std::size_t{256} * 1024 * 1024;
    // Far above what any ISDOC document uses (a handful of attributes on a tag, a dozen namespaces in scope, a
    // declaration of some 40 characters): the attributes of one start tag, the namespace declarations in scope at
    // one element, and the characters of the XML declaration. A document past one is refused before the parser
    // reads that part, as is one whose DTD declares attribute lists (defaults the parser would add to every tag).
    static constexpr int MAX_TAG_ATTRIBUTES = 256;
    static constexpr int MAX_NAMESPACES_IN_SCOPE = 256;
    static constexpr int MAX_XML_DECLARATION = 1024;
    // What the parser builds, bounded where its time or memory would outgrow the document: the distinct names,
    // namespace URIs and short values libxml2 keeps in its name dictionary, the ID attributes (xml:id, Id), and the
    // nodes of the tree (detail/CsParseBounds.h says how each is counted). libxml2's dictionary and ID table stop
    // growing at 16,384 buckets: with the 50,000 entries these bounds allow, a look-up costs some four times what it
    // costs among an invoice's 1,100. A node takes 120 bytes or more, and the program holds two trees of the file it
    // shows while it opens it (its reading and the page's, made side by side), the reading's alone after: its peak is
    // about 1.1 GB at this bound, an invoice of some 46,000 lines written an element a line. Such an invoice makes 53
    // nodes a line (a 10,000-line one 530,000), 1,100 names (most of them short numbers) and no IDs; one without the
    // blanks between its elements makes fewer nodes a line.
    static constexpr int MAX_DISTINCT_NAMES = 30000;
    static constexpr int MAX_ID_ATTRIBUTES = 20000;
    static constexpr int MAX_DOCUMENT_NODES = 2450000;
    static void SetMaxDocumentSize(std::size_t bytes);
    static std::size_t GetMaxDocumentSize();

    // A folder, with everything below it, from which a stylesheet lying inside it may read (its
    // includes and imports, document()); any other stylesheet reads only from its own folder. The
    // program registers its template folder, whose language folders share one core template.
    // Process-wide; registering a folder twice changes nothing.
    static void AddStylesheetRoot(const CString& folder);

    // Serves content to libxml2 whenever it asks for exactly this URI (a schema import, say). Give
    // embedded schemas a hierarchical URI ("velmora:/isdoc/6.0.2/isdoc-invoice-6.0.2.xsd") so that
    // relative imports resolve beside them. Registrations are process-wide and outlive start-ups.
    static void RegisterMemoryEntity(const CString& uri, const CString& content);
    static void UnregisterMemoryEntity(const CString& uri);

    // While one lives on this thread, libxml2 may open local files (never the network) for what it
    // loads: a schema or a stylesheet that our caller named by path, with its imports. Never parse a
    // document from outside inside one.
    class MARKORA_API LocalFileScope
    {
    public:
        LocalFileScope();
        ~LocalFileScope();
        LocalFileScope(const LocalFileScope&) = delete;
        LocalFileScope& operator=(const LocalFileScope&) = delete;
    };

private:
    static CsXmlNodePtr CreateNodeInstance(_xmlNode* node, CsXmlNode* owner);
    static CsXmlNodePtr CreateElementInstance(_xmlNode* node, CsXmlNode* owner);
    static CsXmlNodePtr CreateAttributeInstance(_xmlNode* node, CsXmlNode* owner);

    static int m_iInitializationCount;
};
