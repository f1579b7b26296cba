// SPDX-License-Identifier: MIT
#include "xml/CsLibXml2Layer.h"

#include "common/CsFileUtils.h"
#include "xml/CsReadingStop.h"
#include "xml/CsXmlAttribute.h"
#include "xml/CsXmlDSignature.h"
#include "xml/CsXmlElement.h"
#include "xml/CsXsltRunner.h"
#include "xml/XmlExceptionCodes.h"
#include "xml/detail/CsInputDecoder.h"
#include "xml/detail/CsParseBounds.h"
#include "xml/detail/CsParseErrors.h"
#include "xml/detail/CsReplaceFile.h"
#include "xml/detail/CsSchemaErrors.h"
#include "xml/detail/CsStartTagScan.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemastypes.h>
#include <libxml/xpath.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

int CsLibXml2Layer::m_iInitializationCount = 0;

namespace
{
std::optional<std::thread::id> s_mainThread;
thread_local int t_localFileScopes = 0;

std::mutex& EntityMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::string>& MemoryEntities()
{
    static std::map<std::string, std::string> entities;
    return entities;
}

// The library never prints: libxml2's messages that no parse option silences end here.
void SilentGenericError(void*, const char*, ...) {}

void SilentStructuredError(void*, xmlErrorPtr) {}

bool IsNetworkUri(const char* uri)
{
    const char* colon = std::strchr(uri, ':');
    if (colon == nullptr)
    {
        return false;
    }
    // A scheme is letters, digits, "+", "-" and "."; anything else before the colon makes a path.
    for (const char* p = uri; p < colon; ++p)
    {
        if (!(std::isalnum(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-' || *p == '.'))
        {
            return false;
        }
    }
    return std::strncmp(uri, "file:", 5) != 0;
}

// Installed for the whole process at start-up. Documents are parsed without DTD loading or entity
// substitution, so libxml2 asks this loader only for what our own code loads: memory entities are
// always served, local files only inside a LocalFileScope, the network never.
xmlParserInputPtr SafeEntityLoader(const char* uri, const char* /*publicId*/, xmlParserCtxtPtr ctxt)
{
    if (uri == nullptr)
    {
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(EntityMutex());
        auto it = MemoryEntities().find(uri);
        if (it != MemoryEntities().end())
        {
            if (it->second.size() > static_cast<std::size_t>(INT_MAX))
            {
                return nullptr;
            }
            // The buffer copies the text, so unregistering later cannot pull it from under a parse.
            xmlParserInputBufferPtr buffer = xmlParserInputBufferCreateMem(
                it->second.data(), static_cast<int>(it->second.size()), XML_CHAR_ENCODING_NONE);
            if (buffer == nullptr)
            {
                return nullptr;
            }
            xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
            if (input == nullptr)
            {
                xmlFreeParserInputBuffer(buffer);
                return nullptr;
            }
            // The base URI of relative imports inside the entity.
            input->filename = reinterpret_cast<const char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(uri)));
            return input;
        }
    }
    if (t_localFileScopes > 0 && !IsNetworkUri(uri))
    {
        return xmlNoNetExternalEntityLoader(uri, nullptr, ctxt);
    }
    return nullptr;
}

std::atomic<std::size_t> s_maxDocumentSize{CsLibXml2Layer::DEFAULT_MAX_DOCUMENT_SIZE};

CsXmlSchemaValidationException NoParseError()
{
    CsXmlSchemaValidationException none(-1, CString());
    none.m_iErrorCode = 0;
    return none;
}

thread_local CsXmlSchemaValidationException t_lastParseError = NoParseError();

using Reason = CsXmlSchemaValidationException;

void SetLastParseError(int code, int reason, const std::string& message, int line = -1, int column = -1)
{
    t_lastParseError = CsXmlSchemaValidationException(code, line, column, CString(message.c_str()));
    t_lastParseError.m_iReason = reason;
}

// What one parse found besides libxml2's own result: refusals of ours and the parser's error.
struct ParseWatch
{
    bool bEntityDeclared = false;
    bool bEntityReferenced = false;
    bool bAttributeListDeclared = false;
    bool bHaveError = false;
    // A fatal error: the document is not well-formed, and the parser is given no more bytes.
    bool bFatal = false;
    // The error kept, and whether the parser went past it; while its start tag's element is unnamed, a later error may
    // name it.
    CsXmlSchemaValidationException error;
    bool bErrorPassedOver = false;
    bool bAwaitingElement = false;
};

thread_local ParseWatch* t_parseWatch = nullptr;

// A document that declares entities is refused while its DTD is read, before any entity can be
// referenced: ISDOC documents have no DTD, and no declared entity means nothing can expand later,
// in a read, an XPath, a canonical form, a schema or a transformation.
void RefuseEntityDeclaration(void* context, const xmlChar* /*name*/, int /*type*/, const xmlChar* /*publicId*/,
                             const xmlChar* /*systemId*/, xmlChar* /*content*/)
{
    if (t_parseWatch != nullptr)
    {
        t_parseWatch->bEntityDeclared = true;
    }
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

void RefuseUnparsedEntityDeclaration(void* context, const xmlChar* name, const xmlChar* publicId,
                                     const xmlChar* systemId, const xmlChar* /*notationName*/)
{
    RefuseEntityDeclaration(context, name, 0, publicId, systemId, nullptr);
}

// An attribute list declares defaults that libxml2 adds to every tag of its element, and namespace declarations
// among them, before any count of ours sees them: a few thousand make each tag cost their square. ISDOC documents
// have no DTD: refused as entity declarations are. The parser hands the enumeration of values to this handler.
void RefuseAttributeListDeclaration(void* context, const xmlChar* /*element*/, const xmlChar* /*name*/, int /*type*/,
                                    int /*def*/, const xmlChar* /*defaultValue*/, xmlEnumerationPtr values)
{
    xmlFreeEnumeration(values);
    if (t_parseWatch != nullptr)
    {
        t_parseWatch->bAttributeListDeclared = true;
    }
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

// A reference to an entity the document does not declare is well-formed XML when the document names an external
// DTD, which is never read here: libxml2 keeps the reference in the tree (or drops it from an attribute value), and
// a schema check then fails on it with an internal error. Refused as a declared entity is, wherever it stands.
void RefuseEntityReference(void* context, const xmlChar* /*name*/)
{
    if (t_parseWatch != nullptr)
    {
        t_parseWatch->bEntityReferenced = true;
    }
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

// Keeps the error that ended the parse, the first one the parser did not go past (later errors are mostly
// consequences of it), not libxml2's last one. The parser goes past errors of namespaces and of validity, which refuse
// nothing (a prefix not declared, an xml:id that is no NCName or is repeated): such an error is kept only until one
// comes that it does not go past. Two attributes of one expanded name in a tag (two prefixes of one namespace) make
// the document not well-formed (Namespaces in XML 1.0, section 6.3): libxml2 reports them as a namespace error and
// goes on, and they are taken for a fatal error here.
void RecordParseError(void* /*userData*/, xmlErrorPtr error)
{
    if (t_parseWatch == nullptr || error == nullptr)
    {
        return;
    }
    ParseWatch& watch = *t_parseWatch;
    if (error->code == XML_WAR_UNDECLARED_ENTITY)
    {
        watch.bEntityReferenced = true;
    }
    const bool sameName = error->code == XML_NS_ERR_ATTRIBUTE_REDEFINED;
    watch.bFatal = watch.bFatal || error->level == XML_ERR_FATAL || sameName;
    if (error->level < XML_ERR_ERROR)
    {
        return;
    }
    const bool passedOver =
        error->level == XML_ERR_ERROR && !sameName &&
        (error->domain == XML_FROM_NAMESPACE || error->domain == XML_FROM_DTD || error->domain == XML_FROM_VALID);
    if (!watch.bHaveError || (watch.bErrorPassedOver && !passedOver))
    {
        watch.bHaveError = true;
        watch.bErrorPassedOver = passedOver;
        watch.error = CsParseErrors::Read(*error);
        watch.bAwaitingElement = CsParseErrors::AwaitsElement(watch.error);
    }
    else if (watch.bAwaitingElement)
    {
        watch.bAwaitingElement = CsParseErrors::ReadFollowing(watch.error, *error);
    }
}

// The bytes a parse reads: a descriptor or a caller's memory, counted against the size limit as they are read, and
// what they decode to counted again (one byte of some encodings is a dozen of UTF-8), so that nothing grows past the
// limit. They reach the parser as UTF-8, a large piece at a time (its own chunks are
// 4,000 bytes), each piece seen whole by the start-tag scan first: a start tag the scan refuses is never parsed.
struct ParseSource
{
    // Read a piece at a time: fewer reads, and longer runs of the scan between the parser's.
    static constexpr std::size_t PieceSize = 65536;

    int iFd = -1;
    const char* pData = nullptr;
    std::size_t nSize = 0;
    std::size_t nRead = 0;
    std::size_t nLimit = 0;
    std::size_t nDecoded = 0;
    bool bOverLimit = false;
    bool bReadFailed = false;
    bool bEnd = false;
    detail::CsInputDecoder::Decision eDecision = detail::CsInputDecoder::dNeedMore;
    detail::CsInputDecoder decoder{CsLibXml2Layer::MAX_XML_DECLARATION};
    detail::CsStartTagScan scan{detail::CsStartTagScan::Bounds{CsLibXml2Layer::MAX_TAG_ATTRIBUTES,
                                                               CsLibXml2Layer::MAX_NAMESPACES_IN_SCOPE,
                                                               CsLibXml2Layer::MAX_DOCUMENT_NODES}};
    // The piece not yet handed over, scanned: in strBuffer, or in the caller's memory when it is UTF-8 already; the
    // bytes read to be decoded.
    std::string strBuffer;
    std::string strRaw;
    const char* pPiece = nullptr;
    std::size_t nPiece = 0;
    std::size_t nPieceAt = 0;
    // The parse this source feeds: past its first fatal error the scan and the parser may read the rest apart, so
    // the parser gets nothing more (what it holds already is at most one of its own chunks); nor past a bound on what
    // it made.
    const ParseWatch* pWatch = nullptr;
    detail::CsParseBounds* pBounds = nullptr;

    bool Refused() const
    {
        return decoder.GetRefusal() != detail::CsInputDecoder::rNone ||
               scan.GetRefusal() != detail::CsStartTagScan::rNone;
    }
};

// Up to length bytes of the document as they are; 0 at its end, -1 when it cannot be read or passes the limit.
long ReadRaw(ParseSource& source, char* buffer, std::size_t length)
{
    std::size_t count = 0;
    if (source.iFd >= 0)
    {
        ssize_t n = 0;
        do
        {
            n = read(source.iFd, buffer, length);
        } while (n < 0 && errno == EINTR);
        if (n < 0)
        {
            source.bReadFailed = true;
            return -1;
        }
        count = static_cast<std::size_t>(n);
    }
    else
    {
        count = std::min(length, source.nSize - source.nRead);
        std::memcpy(buffer, source.pData + source.nRead, count);
    }
    source.nRead += count;
    if (source.nRead > source.nLimit)
    {
        source.bOverLimit = true;
        return -1;
    }
    source.bEnd = count == 0;
    return static_cast<long>(count);
}

// The next piece for the parser, scanned; false when it cannot be had or is refused. The first piece is the first
// bytes, read until they tell the encoding.
bool NextPiece(ParseSource& source)
{
    std::string& buffer = source.strBuffer;
    buffer.clear();
    source.pPiece = buffer.data();
    source.nPiece = 0;
    source.nPieceAt = 0;
    if (source.eDecision == detail::CsInputDecoder::dNeedMore)
    {
        char head[4096];
        while ((source.eDecision = source.decoder.Decide(buffer, source.bEnd)) == detail::CsInputDecoder::dNeedMore)
        {
            const long n = ReadRaw(source, head, sizeof head);
            if (n < 0)
            {
                return false;
            }
            buffer.append(head, static_cast<std::size_t>(n));
        }
        if (source.eDecision == detail::CsInputDecoder::dRefused)
        {
            return false;
        }
        if (source.eDecision == detail::CsInputDecoder::dDecode)
        {
            const std::string rest = buffer.substr(source.decoder.GetPlainPrefix());
            buffer.resize(source.decoder.GetPlainPrefix());
            if (!source.decoder.Decode(rest.data(), rest.size(), source.bEnd, buffer))
            {
                return false;
            }
        }
    }
    else if (source.eDecision == detail::CsInputDecoder::dDecode)
    {
        std::string& raw = source.strRaw;
        raw.resize(ParseSource::PieceSize);
        while (buffer.empty() && !source.bEnd)
        {
            const long n = ReadRaw(source, raw.data(), raw.size());
            if (n < 0 || !source.decoder.Decode(raw.data(), static_cast<std::size_t>(n), source.bEnd, buffer))
            {
                return false;
            }
        }
    }
    else if (source.iFd < 0)
    {
        // UTF-8 from memory is scanned and handed over where it lies.
        const std::size_t count = std::min(ParseSource::PieceSize, source.nSize - source.nRead);
        source.pPiece = source.pData + source.nRead;
        source.nPiece = count;
        source.nRead += count;
        source.bEnd = count == 0;
        return source.scan.Feed(source.pPiece, count);
    }
    else
    {
        buffer.resize(ParseSource::PieceSize);
        const long n = ReadRaw(source, buffer.data(), buffer.size());
        buffer.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        if (n < 0)
        {
            return false;
        }
    }
    if (source.eDecision == detail::CsInputDecoder::dDecode)
    {
        source.nDecoded += buffer.size();
        if (source.nDecoded > source.nLimit)
        {
            source.bOverLimit = true;
            return false;
        }
    }
    source.pPiece = buffer.data();
    source.nPiece = buffer.size();
    return source.scan.Feed(source.pPiece, source.nPiece);
}

int ReadSource(void* context, char* buffer, int length)
{
    auto* source = static_cast<ParseSource*>(context);
    if (length <= 0)
    {
        return 0;
    }
    if (source->pWatch != nullptr && source->pWatch->bFatal)
    {
        return -1;
    }
    if (source->pBounds != nullptr && !source->pBounds->Check(source->scan.GetNodeCount()))
    {
        return -1;
    }
    // A reading given up ends its parse here, a piece of input after the stop was asked for.
    if (CsReadingStop::IsCurrentRequested())
    {
        return -1;
    }
    const auto wanted = static_cast<std::size_t>(length);
    std::size_t count = 0;
    while (count < wanted)
    {
        if (source->nPieceAt == source->nPiece)
        {
            if (source->bEnd && source->eDecision != detail::CsInputDecoder::dNeedMore)
            {
                break;
            }
            if (!NextPiece(*source))
            {
                return -1;
            }
        }
        const std::size_t part = std::min(wanted - count, source->nPiece - source->nPieceAt);
        std::memcpy(buffer + count, source->pPiece + source->nPieceAt, part);
        source->nPieceAt += part;
        count += part;
    }
    return static_cast<int>(count);
}

int CloseSource(void* /*context*/)
{
    return 0;
}

std::string SizeLimitMessage(std::size_t limit)
{
    return "The document is larger than the limit of " + std::to_string(limit) + " bytes.";
}

// Our refusal of the bytes on their way to the parser, with its message.
void SetSourceRefusal(const ParseSource& source)
{
    using Decoder = detail::CsInputDecoder;
    using Scan = detail::CsStartTagScan;
    int reason = Reason::lrTooManyAttributes;
    switch (source.decoder.GetRefusal())
    {
    case Decoder::rNone:
        switch (source.scan.GetRefusal())
        {
        case Scan::rTooManyNamespaces:
            reason = Reason::lrTooManyNamespaces;
            break;
        case Scan::rTooManyNodes:
            reason = Reason::lrTooManyNodes;
            break;
        default:
            break;
        }
        break;
    case Decoder::rUnknownEncoding:
        reason = Reason::lrUnknownEncoding;
        break;
    case Decoder::rEncodingMismatch:
        reason = Reason::lrEncodingMismatch;
        break;
    case Decoder::rDeclarationTooLong:
        reason = Reason::lrDeclarationTooLong;
        break;
    case Decoder::rBadBytes:
        reason = Reason::lrBadEncodingBytes;
        break;
    }
    const bool decoder = source.decoder.GetRefusal() != Decoder::rNone;
    SetLastParseError(XmlExceptionCodes::XML_FILE_PARSE_FAILED, reason,
                      decoder ? source.decoder.GetMessage() : source.scan.GetMessage());
}

struct ParserContextDeleter
{
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

xmlDocPtr Parse(ParseSource& source, const CString& url, int extraOptions, xmlDictPtr dictionary)
{
    source.nLimit = CsLibXml2Layer::GetMaxDocumentSize();
    if (source.nSize > source.nLimit)
    {
        SetLastParseError(XmlExceptionCodes::LOAD_FAILED, Reason::lrTooLarge, SizeLimitMessage(source.nLimit));
        return nullptr;
    }
    if (source.nSize == 0)
    {
        SetLastParseError(XmlExceptionCodes::LOAD_FAILED, Reason::lrEmpty, "The document is empty.");
        return nullptr;
    }
    std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(xmlNewParserCtxt());
    if (!context || context->sax == nullptr)
    {
        SetLastParseError(XmlExceptionCodes::LOAD_FAILED, Reason::lrUnreadable, "Out of memory.");
        return nullptr;
    }
    if (dictionary != nullptr)
    {
        // Stylesheet parts must share the stylesheet's dictionary: libxslt compares names by pointer.
        xmlDictFree(context->dict);
        context->dict = dictionary;
        xmlDictReference(dictionary);
    }
    context->sax->entityDecl = RefuseEntityDeclaration;
    context->sax->unparsedEntityDecl = RefuseUnparsedEntityDeclaration;
    context->sax->attributeDecl = RefuseAttributeListDeclaration;
    context->sax->reference = RefuseEntityReference;
    context->sax->serror = RecordParseError;
    // Options that would open the document to its DTD, or lift the parser's limits on depth and
    // sizes, are never honoured, whoever asks. The bytes are UTF-8 whatever the declaration says.
    const int options = ((CsLibXml2Layer::GetParseOptions() | extraOptions) &
                         ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID |
                           XML_PARSE_XINCLUDE | XML_PARSE_HUGE | XML_PARSE_SAX1 | XML_PARSE_RECOVER)) |
                        XML_PARSE_IGNORE_ENC;
    // What the parser makes is counted by callbacks of its own, set over those above.
    detail::CsParseBounds bounds(detail::CsParseBounds::Bounds{
        CsLibXml2Layer::MAX_DISTINCT_NAMES, CsLibXml2Layer::MAX_ID_ATTRIBUTES, CsLibXml2Layer::MAX_DOCUMENT_NODES});
    bounds.Attach(context.get());
    source.pBounds = &bounds;
    ParseWatch watch;
    ParseWatch* outer = t_parseWatch;
    t_parseWatch = &watch;
    source.pWatch = &watch;
    xmlDocPtr doc = xmlCtxtReadIO(context.get(), ReadSource, CloseSource, &source,
                                  url.GetLength() > 0 ? url.GetString() : nullptr, nullptr, options);
    t_parseWatch = outer;
    // Once more on what the parser made of the bytes it held after it last asked for more.
    const bool withinBounds = bounds.Check(source.scan.GetNodeCount(), doc);
    if (doc != nullptr && withinBounds &&
        !(watch.bEntityDeclared || watch.bEntityReferenced || watch.bAttributeListDeclared || watch.bFatal ||
          source.bOverLimit || source.bReadFailed || source.Refused()))
    {
        // The encoding the document names stays its own, as libxml2 keeps it when it decodes: a save writes it.
        const std::string& declared = source.decoder.GetDeclaredEncoding();
        if (doc->encoding == nullptr && !declared.empty())
        {
            doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(declared.c_str()));
        }
        return doc;
    }
    xmlFreeDoc(doc);
    if (source.bOverLimit)
    {
        SetLastParseError(XmlExceptionCodes::LOAD_FAILED, Reason::lrTooLarge, SizeLimitMessage(source.nLimit));
    }
    else if (source.Refused())
    {
        SetSourceRefusal(source);
    }
    else if (!withinBounds)
    {
        const int reason = bounds.GetRefusal() == detail::CsParseBounds::rTooManyNames ? Reason::lrTooManyNames
                           : bounds.GetRefusal() == detail::CsParseBounds::rTooManyIds ? Reason::lrTooManyIds
                                                                                       : Reason::lrTooManyNodes;
        SetLastParseError(XmlExceptionCodes::XML_FILE_PARSE_FAILED, reason, bounds.GetMessage());
    }
    else if (source.bReadFailed)
    {
        SetLastParseError(XmlExceptionCodes::LOAD_FAILED, Reason::lrUnreadable, "The file cannot be read.");
    }
    else if (watch.bEntityDeclared)
    {
        SetLastParseError(XmlExceptionCodes::XML_FILE_PARSE_FAILED, Reason::lrEntities,
                          "The document declares entities in its DTD, which is not accepted.",
                          watch.error.GetLineNumber(), watch.error.GetColumnNumber());
    }
    else if (watch.bEntityReferenced)
    {
        SetLastParseError(XmlExceptionCodes::XML_FILE_PARSE_FAILED, Reason::lrEntityReference,
                          "The document refers to entities of an external DTD, which is not accepted.",
                          watch.error.GetLineNumber(), watch.error.GetColumnNumber());
    }
    else if (watch.bAttributeListDeclared)
    {
        SetLastParseError(XmlExceptionCodes::XML_FILE_PARSE_FAILED, Reason::lrAttributeLists,
                          "The document declares attribute lists in its DTD, which is not accepted.",
                          watch.error.GetLineNumber(), watch.error.GetColumnNumber());
    }
    else if (watch.bHaveError)
    {
        t_lastParseError = watch.error;
    }
    else
    {
        SetLastParseError(XmlExceptionCodes::XML_FILE_PARSE_FAILED, Reason::lrNotWellFormed,
                          "The document is not well-formed XML.");
    }
    return nullptr;
}

// A text that cannot grow ends the save with libxml2's own error: nothing unwinds through its frames.
int AppendToString(void* context, const char* bytes, int length)
{
    try
    {
        static_cast<std::string*>(context)->append(bytes, static_cast<std::size_t>(length));
        return length;
    }
    catch (const std::bad_alloc&)
    {
        return -1;
    }
}
} // namespace

namespace
{
std::mutex& CountMutex()
{
    static std::mutex mutex;
    return mutex;
}
} // namespace

int CsLibXml2Layer::InitializeLibrary()
{
    // Documents of their own may be made on worker threads while the main thread holds one: the count is shared.
    std::lock_guard<std::mutex> lock(CountMutex());
    if (m_iInitializationCount == 0)
    {
        if (s_mainThread.has_value() && *s_mainThread != std::this_thread::get_id())
        {
            return 0;
        }
        s_mainThread = std::this_thread::get_id();
        xmlInitParser();
        xmlXPathInit();
        // libxml2 builds its built-in schema types on first use, unguarded: two schema checks starting at once on
        // worker threads would both build them. Built here, once, before any worker runs.
        xmlSchemaInitTypes();
        // No global DTD or entity defaults (see the class comment): every parse names its options.
        xmlSetExternalEntityLoader(SafeEntityLoader);
        // libxml2 keeps its error handlers per thread, and a thread that never set one prints on standard error: the
        // workers' too are silent from their first call (a page's writing that a stop ends fails its write, which
        // libxml2 reports as an I/O error).
        xmlSetGenericErrorFunc(nullptr, SilentGenericError);
        xmlSetStructuredErrorFunc(nullptr, SilentStructuredError);
        xmlThrDefSetGenericErrorFunc(nullptr, SilentGenericError);
        xmlThrDefSetStructuredErrorFunc(nullptr, SilentStructuredError);
        xmlIndentTreeOutput = 1;
    }
    ++m_iInitializationCount;
    return 1;
}

void CsLibXml2Layer::UninitializeLibrary()
{
    std::lock_guard<std::mutex> lock(CountMutex());
    if (m_iInitializationCount == 1)
    {
        // The order is fixed: libxml2 first, then what was built on it.
        xmlCleanupParser();
        CsSchemaErrors::FreeList();
        CsXmlDSignature::Uninitialize();
    }
    if (m_iInitializationCount >= 1)
    {
        --m_iInitializationCount;
    }
}

int CsLibXml2Layer::GetInitializationCount()
{
    std::lock_guard<std::mutex> lock(CountMutex());
    return m_iInitializationCount;
}

CsXmlNodePtr CsLibXml2Layer::CreateNode(_xmlNode* node, CsXmlNode* owner)
{
    return CreateNodeInstance(node, owner);
}

CsXmlElementPtr CsLibXml2Layer::CreateElement(_xmlNode* node, CsXmlNode* owner)
{
    // Only an element may sit in an element handle: an attribute object behind one would be used as
    // an element.
    if (node == nullptr || node->type != XML_ELEMENT_NODE)
    {
        return CsXmlElementPtr();
    }
    return CsXmlElementPtr(CreateNode(node, owner));
}

CsXmlNodePtr CsLibXml2Layer::CreateNodeInstance(_xmlNode* node, CsXmlNode* owner)
{
    if (node == nullptr)
    {
        return CsXmlNodePtr();
    }
    switch (node->type)
    {
    case XML_ELEMENT_NODE:
        return CreateElementInstance(node, owner);
    case XML_ATTRIBUTE_NODE:
        return CreateAttributeInstance(node, owner);
    default:
        return CsXmlNodePtr();
    }
}

CsXmlNodePtr CsLibXml2Layer::CreateElementInstance(_xmlNode* node, CsXmlNode* owner)
{
    return CsXmlNodePtr(new CsXmlElement(node, owner));
}

CsXmlNodePtr CsLibXml2Layer::CreateAttributeInstance(_xmlNode* node, CsXmlNode* owner)
{
    return CsXmlNodePtr(new CsXmlAttribute(node, owner));
}

CsCPConverter::CodePage CsLibXml2Layer::GetCodePage(int charset)
{
    switch (charset)
    {
    case XML_CHAR_ENCODING_UTF8:
        return CsCPConverter::cpUtf8;
    case XML_CHAR_ENCODING_8859_1:
        return CsCPConverter::cpIso8859_1;
    case XML_CHAR_ENCODING_8859_2:
        return CsCPConverter::cpIso8859_2;
    default:
        return CsCPConverter::cpAnsi;
    }
}

CString CsLibXml2Layer::GetDocumentCharset(CsCPConverter::CodePage codePage)
{
    switch (codePage)
    {
    case CsCPConverter::cpIso8859_1:
        return CString("8859-1");
    case CsCPConverter::cpIso8859_2:
        return CString("8859-2");
    case CsCPConverter::cpUtf8:
    // The ANSI code page is UTF-8 on this platform: its text is written and declared as UTF-8.
    case CsCPConverter::cpAnsi:
        return CString("utf-8");
    default:
        return CString("windows-1250");
    }
}

bool CsLibXml2Layer::SaveToBytes(_xmlDoc* doc, std::string& out, int options)
{
    out.clear();
    // An xmlBuffer grows by exactly what each write asks for in libxml2 2.9, so a long document would be copied
    // once per block written; a string grows by doubling.
    xmlSaveCtxtPtr save = xmlSaveToIO(AppendToString, nullptr, &out, nullptr, options);
    if (save == nullptr)
    {
        return false;
    }
    const long result = xmlSaveDoc(save, doc);
    // xmlSaveClose flushes the rest; a failure there is a failed save too.
    const int closed = xmlSaveClose(save);
    return result == 0 && closed >= 0;
}

int CsLibXml2Layer::SaveToFile(_xmlDoc** doc, const CString& path)
{
    if (doc == nullptr || *doc == nullptr || path.GetLength() == 0)
    {
        return 0;
    }
    std::string bytes;
    if (!SaveToBytes(*doc, bytes, 0))
    {
        return 0;
    }
    CsReplaceFile file(path.GetString());
    return file.Write(bytes.data(), bytes.size()) && file.Commit() ? 1 : 0;
}

int CsLibXml2Layer::SaveToString(_xmlDoc** doc, CString& out)
{
    if (doc == nullptr || *doc == nullptr)
    {
        return 0;
    }
    std::string bytes;
    if (!SaveToBytes(*doc, bytes, 0))
    {
        return 0;
    }
    out = CString(std::move(bytes));
    return 1;
}

int CsLibXml2Layer::CanonizeXmlDoc(_xmlDoc* doc, unsigned char** out)
{
    if (out == nullptr)
    {
        return 0;
    }
    *out = nullptr;
    if (doc == nullptr)
    {
        return 0;
    }
    xmlChar* result = nullptr;
    int size = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 1, &result);
    if (size < 0)
    {
        if (result != nullptr)
        {
            xmlFree(result);
        }
        return 0;
    }
    *out = result;
    return 1;
}

int CsLibXml2Layer::GetMemoryUsed()
{
    return xmlMemUsed();
}

void CsLibXml2Layer::DumpMemory()
{
    xmlMemDisplay(nullptr);
}

int CsLibXml2Layer::GetParseOptions()
{
    // XML_PARSE_BIG_LINES: an element node holds its line in 16 bits; past line 65,535 the parser keeps the real
    // line beside it, so that every line the library reports (schema errors included) is the file's.
    return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT | XML_PARSE_BIG_LINES;
}

void CsLibXml2Layer::AddStylesheetRoot(const CString& folder)
{
    CsXsltRunner::AddRoot(folder);
}

void CsLibXml2Layer::SetMaxDocumentSize(std::size_t bytes)
{
    s_maxDocumentSize.store(bytes);
}

std::size_t CsLibXml2Layer::GetMaxDocumentSize()
{
    return s_maxDocumentSize.load();
}

CsXmlSchemaValidationException CsLibXml2Layer::GetLastParseError()
{
    return t_lastParseError;
}

_xmlDoc* CsLibXml2Layer::ParseMemory(const void* data, std::size_t size, const CString& url, int extraOptions)
{
    return ParseWithDictionary(data, size, url, extraOptions, nullptr);
}

_xmlDoc* CsLibXml2Layer::ParseWithDictionary(const void* data, std::size_t size, const CString& url, int extraOptions,
                                             _xmlDict* dictionary)
{
    t_lastParseError = NoParseError();
    if (data == nullptr)
    {
        SetLastParseError(XmlExceptionCodes::LOAD_FAILED, Reason::lrUnreadable, "There is no document to read.");
        return nullptr;
    }
    ParseSource source;
    source.pData = static_cast<const char*>(data);
    source.nSize = size;
    return Parse(source, url, extraOptions, dictionary);
}

_xmlDoc* CsLibXml2Layer::ParseFile(const CString& path, int extraOptions)
{
    return ParseFileWithDictionary(path, extraOptions, nullptr);
}

_xmlDoc* CsLibXml2Layer::ParseFileWithDictionary(const CString& path, int extraOptions, _xmlDict* dictionary)
{
    t_lastParseError = NoParseError();
    // A FIFO or a device put where a document was expected must not hang the open.
    CsFileUtils::ReadRefusal refusal = CsFileUtils::rrNone;
    std::uint64_t size = 0;
    const int fd = CsFileUtils::OpenForReading(path, refusal, &size);
    if (fd < 0)
    {
        if (refusal == CsFileUtils::rrNotRegularFile)
        {
            SetLastParseError(XmlExceptionCodes::LOAD_FAILED, Reason::lrNotRegularFile,
                              "The path does not name a regular file.");
        }
        else
        {
            SetLastParseError(XmlExceptionCodes::LOAD_FAILED, Reason::lrUnreadable, "The file cannot be opened.");
        }
        return nullptr;
    }
    struct FdCloser
    {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};
    ParseSource source;
    source.iFd = fd;
    source.nSize = static_cast<std::size_t>(size);
    return Parse(source, path, extraOptions, dictionary);
}

void CsLibXml2Layer::RegisterMemoryEntity(const CString& uri, const CString& content)
{
    std::lock_guard<std::mutex> lock(EntityMutex());
    MemoryEntities()[uri.GetString()] = std::string(content.GetString(), static_cast<std::size_t>(content.GetLength()));
}

void CsLibXml2Layer::UnregisterMemoryEntity(const CString& uri)
{
    std::lock_guard<std::mutex> lock(EntityMutex());
    MemoryEntities().erase(uri.GetString());
}

CsLibXml2Layer::LocalFileScope::LocalFileScope()
{
    ++t_localFileScopes;
}

CsLibXml2Layer::LocalFileScope::~LocalFileScope()
{
    --t_localFileScopes;
}
