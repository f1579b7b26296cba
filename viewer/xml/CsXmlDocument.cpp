// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlDocument.h"

#include "common/CsText.h"
#include "viewer/xml/CsBuffer.h"
#include "viewer/xml/CsXmlAttribute.h"
#include "viewer/xml/CsXmlElement.h"
#include "viewer/xml/CsXmlException.h"
#include "viewer/xml/CsXmlText.h"
#include "viewer/xml/detail/CsSchemaCache.h"
#include "viewer/xml/detail/CsValueText.h"
#include "viewer/xml/detail/CsXmlLib.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <fstream>
#include <iterator>
#include <string>

namespace CsXml
{
using detail::CsNodeRef;
using detail::Throw;

// Loads, saves, validates and builds XML documents on libxml2. The tree, flags, properties,
// schemas and last parse error sit in a core shared with the node wrappers; members reach it
// through Core, which throws the caller's code when there is none. Loads end in ParseInto, which
// replaces the tree only once parsing, the DTD check and any validation have passed. Saves go
// through Serialise into memory before the target is touched. Load throws on a refused document,
// while LoadFile and LoadXmlText return FALSE; GetParseError has the details either way.
std::shared_ptr<CsXmlDocument> CreateDocument()
{
    try
    {
        return std::make_shared<CsXmlDocument>();
    }
    catch (const std::bad_alloc&)
    {
        Throw(1, E_OUTOFMEMORY);
    }
}

// Starts with an empty reference because the core has to exist before its document node can be
// stored.
CsXmlDocument::CsXmlDocument() : m_hNode(CsNodeRef{})
{
    auto core = std::make_shared<detail::CsXmlDocCore>();
    // Must precede the move below, after which the local core pointer is empty.
    m_hNode.SetNode(reinterpret_cast<xmlNodePtr>(core->GetDoc()));
    const_cast<CsNodeRef&>(m_hNode.Get()).pCore = std::move(core);
}

CsXmlDocument::CsXmlDocument(const CsNodeRef& ref) : m_hNode(ref) {}

CsXmlDocument::~CsXmlDocument() = default;

// Takes the node from the core anew on each call. A load replaces the tree, and another
// CsXmlDocument on the same core would otherwise keep pointing at the old one.
const CsNodeRef& CsXmlDocument::GetNodeRef() const
{
    const CsNodeRef& ref = m_hNode.Get();
    if (ref.pCore)
    {
        m_hNode.SetNode(reinterpret_cast<xmlNodePtr>(ref.pCore->GetDoc()));
    }
    return ref;
}

_xmlNode* CsXmlDocument::GetComNode()
{
    return GetNodeRef().pNode;
}

// The code names the calling operation, so the exception tells what was attempted. Going through
// GetNodeRef also refreshes the held node.
detail::CsXmlDocCore& CsXmlDocument::Core(int code) const
{
    const CsNodeRef& ref = GetNodeRef();
    if (!ref.pCore)
    {
        Throw(code, E_POINTER);
    }
    return *ref.pCore;
}

CsXmlNodeList CsXmlDocument::QueryElementsByTagName(const CString& name)
{
    // Called only for its throw when there is no core.
    Core(24);
    const CsNodeRef& ref = GetNodeRef();
    return detail::ElementsByTagName(ref, ref.pNode, name);
}

// ---- loading

BOOL CsXmlDocument::ParseInto(const void* data, std::size_t size, const CString& url, const char* forcedEncoding)
{
    detail::CsXmlDocCore& core = Core(40);
    // A new record for each load: parse errors handed out earlier share the previous record and
    // keep their content.
    auto error = std::make_shared<detail::CsParseErrorRecord>();
    xmlDocPtr doc = detail::ParseSafe(data, size, url.IsEmpty() ? nullptr : url.GetString(), forcedEncoding,
                                      core.m_bPreserveWhiteSpace != FALSE, *error);
    // Frees the tree on every path that refuses it; ownership leaves this pointer only at
    // ReplaceDoc.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> owned(doc, xmlFreeDoc);
    // Any non-zero number in the property prohibits a DTD, including the -1 that SetProperty
    // stores for a true flag. A missing property or one stored as a string, whose number is 0,
    // allows it.
    const auto prohibit = core.m_lstProperties.find("ProhibitDTD");
    if (doc != nullptr && doc->intSubset != nullptr && prohibit != core.m_lstProperties.end() &&
        prohibit->second.iValue != 0)
    {
        error->errorCode = XML_ERR_EXT_SUBSET_NOT_FINISHED;
        error->reason = "A document type (DTD) is prohibited.";
        const std::string_view bytes(static_cast<const char*>(data), size);
        // The position comes from the raw bytes. Input with wider characters, such as UTF-16, does
        // not contain this byte sequence, and the position fields then stay as they were.
        const std::size_t at = bytes.find("<!DOCTYPE");
        if (at != std::string_view::npos)
        {
            error->filepos = static_cast<long>(at);
            error->line = 1;
            std::size_t lineStart = 0;
            // For "<?xml?>", a line feed and two blanks before the DOCTYPE, at is 10 and the line
            // feed is at 7. The line becomes 2, lineStart 8 and the column 10 - 8 + 1 = 3.
            for (std::size_t i = 0; i < at; ++i)
            {
                if (bytes[i] == '\n')
                {
                    ++error->line;
                    lineStart = i + 1;
                }
            }
            error->linepos = static_cast<long>(at - lineStart + 1);
            // Without a further line feed lineEnd is npos, and substr cuts the oversized length
            // down to the end of the data.
            const std::size_t lineEnd = bytes.find('\n', lineStart);
            error->srcText = CString(std::string(bytes.substr(lineStart, lineEnd - lineStart)));
        }
        // Dropping the tree sends the load down the common refusal path, which still stores the
        // record.
        owned.reset();
    }
    // Attached schemas validate every load while validate-on-parse is on.
    if (owned && core.m_bValidateOnParse && core.m_pSchemas && !core.m_pSchemas->lstSchemas.empty())
    {
        detail::ValidateWithCache(owned.get(), *core.m_pSchemas, *error);
        // Validation reports only through the record, so its code decides whether the tree is
        // kept.
        if (error->errorCode != 0)
        {
            owned.reset();
        }
    }
    // Stored on success as well, so an error from an earlier load does not linger.
    core.m_pParseError = error;
    // A refused load leaves the core's current tree and URL as they were.
    if (!owned)
    {
        return FALSE;
    }
    // The core takes over the tree, hence release; otherwise the pointer would free it at the end
    // of this method.
    core.ReplaceDoc(owned.release());
    core.m_strUrl = url;
    // Points the held node at the new document.
    GetNodeRef();
    return TRUE;
}

BOOL CsXmlDocument::LoadFile(const CString& path)
{
    // Throws for a missing core before the file is read.
    Core(40);
    // Gives a file that cannot be read the same outcome as one that cannot be parsed: a stored
    // record and FALSE, with the current tree untouched.
    const auto refuse = [&](const char* reason)
    {
        auto error = std::make_shared<detail::CsParseErrorRecord>();
        error->errorCode = XML_IO_LOAD_ERROR;
        error->url = path;
        error->reason = reason;
        Core(40).m_pParseError = error;
        return FALSE;
    };
    std::string bytes;
    const char* refusal = nullptr;
    if (!detail::ReadDocumentFile(path, bytes, refusal))
    {
        return refuse(refusal);
    }
    // The path becomes the document's URL, and without a forced encoding the bytes themselves
    // determine it.
    return ParseInto(bytes.data(), bytes.size(), path, nullptr);
}

BOOL CsXmlDocument::LoadXmlText(const CString& text)
{
    // The encoding is forced because the text is already in memory as UTF-8, whatever its own
    // declaration says.
    return ParseInto(text.GetString(), static_cast<std::size_t>(text.GetLength()), CString(), "UTF-8");
}

void CsXmlDocument::Load(CsBuffer& buffer)
{
    Core(40);
    CsByteStream stream;
    try
    {
        buffer.WriteToStream(stream);
    }
    catch (CsXmlException* e)
    {
        // The exception arrives by pointer, so the result has to be read before Delete. It is
        // thrown again under code 40, so that callers see a failed load and not the buffer's own
        // code, such as 65.
        const HRESULT hr = e->GetHResult();
        e->Delete();
        Throw(40, hr);
    }
    const std::vector<BYTE>& bytes = stream.GetBytes();
    if (!ParseInto(bytes.data(), bytes.size(), CString(), nullptr))
    {
        // ParseInto has already put the reason into the parse error record, so the exception
        // carries no text of its own.
        Throw(40, S_OK, CString());
    }
}

void CsXmlDocument::Load(CByteArray& bytes)
{
    CsCByteArrayBuffer buffer(bytes);
    Load(buffer);
}

void CsXmlDocument::Load(std::istream& stream)
{
    CsInputStreamBuffer buffer(stream);
    Load(buffer);
}

void CsXmlDocument::LoadXml(const CString& text)
{
    // The buffer needs a text it may modify, hence the copy. Unlike LoadXmlText this path forces
    // no encoding and throws when the load is refused.
    CString copy = text;
    CsCStringBuffer buffer(copy);
    Load(buffer);
}

// ---- saving

namespace
{
struct SaveContext
{
    std::string bytes;
};

int WriteToString(void* context, const char* data, int size)
{
    static_cast<SaveContext*>(context)->bytes.append(data, static_cast<std::size_t>(size));
    // Returning the full size tells libxml2 that the whole piece was taken.
    return size;
}

// The bytes live in the SaveContext of the caller, so there is nothing to close; 0 reports
// success.
int CloseNothing(void*)
{
    return 0;
}

// The document in encoding (its declared one when null), formatted as loaded.
bool Serialise(xmlDocPtr doc, const char* encoding, std::string& out)
{
    SaveContext context;
    const char* chosen = encoding != nullptr
                             ? encoding
                             : (doc->encoding != nullptr ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8");
    xmlSaveCtxtPtr save = xmlSaveToIO(WriteToString, CloseNothing, &context, chosen, 0);
    // Null also when libxml2 has no handler for the chosen encoding.
    if (save == nullptr)
    {
        return false;
    }
    const long written = xmlSaveDoc(save, doc);
    // Closing flushes what is still buffered, so an error can first show up here and both results
    // have to be checked.
    const int closed = xmlSaveClose(save);
    if (written < 0 || closed < 0)
    {
        return false;
    }
    // The caller's string changes only when the whole document was written.
    out = std::move(context.bytes);
    return true;
}
} // namespace

void CsXmlDocument::Save(CsBuffer& buffer)
{
    detail::CsXmlDocCore& core = Core(7);
    std::string bytes;
    // The document is complete in memory before the buffer is touched, so a failed encoding leaves
    // the target unchanged.
    if (!Serialise(core.GetDoc(), nullptr, bytes))
    {
        Throw(7, E_FAIL, CString("The document could not be written in its encoding."));
    }
    CsByteStream stream;
    // Writing leaves the position at the end; ReadFromStream rewinds before it copies.
    stream.Write(bytes.data(), bytes.size());
    try
    {
        buffer.ReadFromStream(stream);
    }
    catch (CsXmlException* e)
    {
        // As in Load, the result is read before Delete and thrown again under this operation's
        // code, here 7.
        const HRESULT hr = e->GetHResult();
        e->Delete();
        Throw(7, hr);
    }
}

void CsXmlDocument::Save(CByteArray& bytes)
{
    CsCByteArrayBuffer buffer(bytes);
    Save(buffer);
}

void CsXmlDocument::Save(std::ostream& stream)
{
    CsOutputStreamBuffer buffer(stream);
    Save(buffer);
}

void CsXmlDocument::SaveFile(const CString& path)
{
    detail::CsXmlDocCore& core = Core(7);
    std::string bytes;
    // Serialised first, so a document that cannot be encoded does not disturb an existing file.
    if (!Serialise(core.GetDoc(), nullptr, bytes))
    {
        Throw(7, E_FAIL, CString("The document could not be written in its encoding."));
    }
    if (!detail::WriteFileReplacing(path, bytes))
    {
        Throw(7, E_FAIL, CString("The file could not be written: ") + path);
    }
}

// Written as UTF-8 whatever the document declares, which matches the encoding LoadXmlText forces
// when the text is read back.
CString CsXmlDocument::GetXmlString()
{
    detail::CsXmlDocCore& core = Core(7);
    std::string bytes;
    if (!Serialise(core.GetDoc(), "UTF-8", bytes))
    {
        Throw(7, E_FAIL);
    }
    return CString(bytes);
}

// ---- properties and flags

void CsXmlDocument::SetProperty(const CString& name, BOOL value)
{
    // True is kept as -1, the COM convention, so GetPropertyInt gives -1 for it. The name is not
    // checked: a new one is added, and an existing one changes its kind along with its value.
    Core(37).m_lstProperties[name.Str()] = {detail::CsPropertyValue::Bool, value ? -1 : 0, CString()};
}

void CsXmlDocument::SetPropertyInt(const CString& name, int value)
{
    Core(37).m_lstProperties[name.Str()] = {detail::CsPropertyValue::Int, value, CString()};
}

void CsXmlDocument::SetProperty(const CString& name, const CString& value)
{
    Core(37).m_lstProperties[name.Str()] = {detail::CsPropertyValue::String, 0, value};
}

namespace
{
// Gives a reference into the core's map, to be used before the entry is changed or removed. Names
// that were never stored fail with code 38.
const detail::CsPropertyValue& FindProperty(detail::CsXmlDocCore& core, const CString& name)
{
    const auto found = core.m_lstProperties.find(name.Str());
    if (found == core.m_lstProperties.end())
    {
        Throw(38, E_INVALIDARG, CString("Unknown property ") + name + ".");
    }
    return found->second;
}
} // namespace

BOOL CsXmlDocument::GetPropertyBool(const CString& name)
{
    const detail::CsPropertyValue& value = FindProperty(Core(38), name);
    // A string property counts as FALSE whatever its text is; a number counts as TRUE unless it is
    // 0.
    return value.eKind != detail::CsPropertyValue::String && value.iValue != 0 ? TRUE : FALSE;
}

int CsXmlDocument::GetPropertyInt(const CString& name)
{
    const detail::CsPropertyValue& value = FindProperty(Core(38), name);
    // Strings are not converted: a property stored as "12" gives 0 here.
    return value.eKind == detail::CsPropertyValue::String ? 0 : value.iValue;
}

CString CsXmlDocument::GetPropertyString(const CString& name)
{
    const detail::CsPropertyValue& value = FindProperty(Core(38), name);
    // Flags and numbers are formatted from their stored integer, so a true flag is written from -1
    // and not as a word.
    return value.eKind == detail::CsPropertyValue::String ? value.strValue : detail::IntText(value.iValue);
}

BOOL CsXmlDocument::GetAsync()
{
    return Core(33).m_bAsync;
}

void CsXmlDocument::SetAsync(BOOL value)
{
    // Loads are always synchronous; the flag is kept for callers that read it back.
    Core(33).m_bAsync = value ? TRUE : FALSE;
}

BOOL CsXmlDocument::GetValidateOnParse()
{
    return Core(33).m_bValidateOnParse;
}

void CsXmlDocument::SetValidateOnParse(BOOL value)
{
    // Takes effect at the next load, and only when schemas are attached; Validate works without
    // it.
    Core(33).m_bValidateOnParse = value ? TRUE : FALSE;
}

BOOL CsXmlDocument::GetResolveExternals()
{
    return Core(33).m_bResolveExternals;
}

void CsXmlDocument::SetResolveExternals(BOOL value)
{
    Core(33).m_bResolveExternals = value ? TRUE : FALSE;
}

BOOL CsXmlDocument::GetPreserveWhiteSpace()
{
    return Core(33).m_bPreserveWhiteSpace;
}

void CsXmlDocument::SetPreserveWhiteSpace(BOOL value)
{
    // Read by the parser at the next load; the tree already loaded does not change.
    Core(33).m_bPreserveWhiteSpace = value ? TRUE : FALSE;
}

long CsXmlDocument::GetReadyState()
{
    // Loads finish before they return, so the state is constant and only the core check is needed.
    Core(33);
    return 4;
}

CString CsXmlDocument::GetUrl()
{
    // The path of the last successful LoadFile; loading from text or a buffer afterwards empties
    // it.
    return Core(33).m_strUrl;
}

CsXmlParseError CsXmlDocument::GetParseError()
{
    detail::CsXmlDocCore& core = Core(33);
    if (!core.m_pParseError)
    {
        // Before the first load an empty record is created and kept, so repeated calls share the
        // same one.
        core.m_pParseError = std::make_shared<detail::CsParseErrorRecord>();
    }
    return CsXmlParseError(core.m_pParseError);
}

// ---- selection namespaces

void CsXmlDocument::AddSelectionNamespace(const CString& prefix, const CString& uri)
{
    if (prefix.IsEmpty())
    {
        Throw(64, S_FALSE, CString());
    }
    detail::CsXmlDocCore& core = Core(64);
    CString current;
    const auto found = core.m_lstProperties.find("SelectionNamespaces");
    if (found != core.m_lstProperties.end())
    {
        current = found->second.strValue;
    }
    // Drops the leading blank that the format below leaves when there was no earlier value.
    current.Trim();
    CString value;
    // Appends to what is declared so far: with "xmlns:a='u1'" present, adding b and u2 gives
    // "xmlns:a='u1' xmlns:b='u2'".
    value.Format("%s xmlns:%s='%s'", current.GetString(), prefix.GetString(), uri.GetString());
    core.m_lstProperties["SelectionNamespaces"] = {detail::CsPropertyValue::String, 0, value};
}

void CsXmlDocument::SetSelectionNamespaces(const CString& text)
{
    detail::CsXmlDocCore& core = Core(63);
    // Every piece between blanks has to begin with xmlns:, so a blank around the equals sign or
    // inside a value is refused. The property is set only after all pieces have passed, so a
    // refusal keeps the old one.
    for (const CString& piece : CsText::Split(text, CString("\a\b\t\n\v\f\r "), 1))
    {
        if (!CsText::StartsWithNoCase(piece, CString("xmlns:")))
        {
            Throw(63, S_FALSE, CString());
        }
    }
    core.m_lstProperties["SelectionNamespaces"] = {detail::CsPropertyValue::String, 0, text};
}

// ---- schemas

CsXmlSchemaCollection CsXmlDocument::GetNamespaces()
{
    // The namespaces of the loaded document's schemas: those attached to it.
    detail::CsXmlDocCore& core = Core(34);
    // Without a cache the caller gets a separate collection, and schemas added to that one do not
    // reach this document. AddSchema creates the cache first for this reason.
    if (!core.m_pSchemas)
    {
        return CsXmlSchemaCollection();
    }
    return CsXmlSchemaCollection(core.m_pSchemas);
}

void CsXmlDocument::SetSchemas(const CsXmlSchemaCollection& schemas)
{
    Core(39).m_pSchemas = schemas.GetCache();
}

void CsXmlDocument::AddSchema(const CString& namespaceUri, const CString& path)
{
    detail::CsXmlDocCore& core = Core(66);
    if (!core.m_pSchemas)
    {
        core.m_pSchemas = std::make_shared<detail::CsSchemaCache>();
    }
    try
    {
        // The temporary collection works on the core's cache, so the schema outlasts it.
        CsXmlSchemaCollection(core.m_pSchemas).Add(namespaceUri, path);
    }
    catch (CsXmlException* e)
    {
        // Both values are copied out before Delete ends the exception's life.
        const HRESULT hr = e->GetHResult();
        const CString description = e->GetDescription();
        e->Delete();
        Throw(66, hr, description);
    }
}

namespace
{
struct ValidationState
{
    detail::CsParseErrorRecord* pError;
};

// libxml2 calls this for each finding. The first error fills the record and its non-zero code then
// blocks later ones; warnings lie below XML_ERR_ERROR and are skipped.
void RecordValidationError(void* userData, xmlErrorPtr error)
{
    auto* record = static_cast<detail::CsParseErrorRecord*>(userData);
    if (record->errorCode != 0 || error == nullptr || error->level < XML_ERR_ERROR)
    {
        return;
    }
    // A code of 0 would read as success, so 1 stands in for it.
    record->errorCode = error->code != 0 ? error->code : 1;
    record->reason = CString(error->message != nullptr ? error->message : "");
    // Messages from libxml2 end with a line feed.
    record->reason.TrimRight();
    record->line = error->line;
    // An element's own line field stops at 65,535; the big-lines parse keeps the real line beside it.
    if (error->node != nullptr && error->line >= 65535)
    {
        record->line = xmlGetLineNo(static_cast<xmlNodePtr>(error->node));
    }
    // libxml2 keeps the column of an error in int2.
    record->linepos = error->int2;
}

struct ValidCtxtDeleter
{
    void operator()(xmlSchemaValidCtxtPtr ctxt) const { xmlSchemaFreeValidCtxt(ctxt); }
};
} // namespace

// Selects the schema by the namespace of the root element, with the empty string for a root that
// has none, and validates the whole document against the first entry that matches. The result is
// given through error alone.
void detail::ValidateWithCache(xmlDocPtr doc, const detail::CsSchemaCache& cache, detail::CsParseErrorRecord& error)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    const std::string ns = (root != nullptr && root->ns != nullptr && root->ns->href != nullptr)
                               ? reinterpret_cast<const char*>(root->ns->href)
                               : std::string();
    for (const auto& entry : cache.lstSchemas)
    {
        if (entry.first != ns)
        {
            continue;
        }
        std::unique_ptr<xmlSchemaValidCtxt, ValidCtxtDeleter> ctxt(xmlSchemaNewValidCtxt(entry.second.get()));
        if (!ctxt)
        {
            Throw(36, E_OUTOFMEMORY);
        }
        xmlSchemaSetValidStructuredErrors(ctxt.get(), RecordValidationError, &error);
        const int result = xmlSchemaValidateDoc(ctxt.get(), doc);
        // Covers a validation that failed without reporting an error to the callback. A positive
        // result is kept as the code; a negative one, an internal failure, becomes 1.
        if (result != 0 && error.errorCode == 0)
        {
            error.errorCode = result > 0 ? result : 1;
            error.reason = "The document is not valid.";
        }
        return;
    }
    // Reached when no entry matches: a document whose namespace has no schema fails instead of
    // passing unchecked.
    error.errorCode = XML_SCHEMAV_CVC_ELT_1;
    error.reason = CString("No schema is known for the namespace \"") + CString(ns) + "\".";
}

CsXmlParseError CsXmlDocument::Validate()
{
    detail::CsXmlDocCore& core = Core(36);
    auto error = std::make_shared<detail::CsParseErrorRecord>();
    // A missing schema or root is returned as a record and not thrown. The record is not stored in
    // the core, so GetParseError still describes the last load.
    if (!core.m_pSchemas || core.m_pSchemas->lstSchemas.empty() || xmlDocGetRootElement(core.GetDoc()) == nullptr)
    {
        error->errorCode = E_FAIL;
        error->reason = "There is no schema or no document to validate.";
        return CsXmlParseError(error);
    }
    detail::ValidateWithCache(core.GetDoc(), *core.m_pSchemas, *error);
    error->url = core.m_strUrl;
    return CsXmlParseError(error);
}

// ---- nodes

std::shared_ptr<CsXmlElement> CsXmlDocument::CreateElement(const CString& name)
{
    detail::CsXmlDocCore& core = Core(2);
    if (xmlValidateQName(detail::X(name), 0) != 0)
    {
        Throw(2, E_INVALIDARG, CString("The element name is not valid."));
    }
    // There is no parent to resolve a prefix against, so the whole name, prefix included, is
    // stored without a namespace, unlike in AppendChildElement.
    xmlNodePtr element = xmlNewDocNode(core.GetDoc(), nullptr, detail::X(name), nullptr);
    if (element == nullptr)
    {
        Throw(2, E_OUTOFMEMORY);
    }
    // The element has no place in the tree yet, so the core keeps track of it.
    core.AdoptOrphan(element);
    return std::make_shared<CsXmlElement>(CsNodeRef{GetNodeRef().pCore, element});
}

std::shared_ptr<CsXmlText> CsXmlDocument::CreateTextNode(const CString& text)
{
    detail::CsXmlDocCore& core = Core(62);
    // Unlike AppendText this also makes a node for an empty text.
    xmlNodePtr node = xmlNewDocTextLen(core.GetDoc(), detail::X(text), text.GetLength());
    if (node == nullptr)
    {
        Throw(62, E_OUTOFMEMORY);
    }
    core.AdoptOrphan(node);
    return std::make_shared<CsXmlText>(CsNodeRef{GetNodeRef().pCore, node});
}

std::shared_ptr<CsXmlAttribute> CsXmlDocument::CreateAttribute(const CString& name)
{
    detail::CsXmlDocCore& core = Core(28);
    if (xmlValidateQName(detail::X(name), 0) != 0)
    {
        Throw(28, E_INVALIDARG, CString("The attribute name is not valid."));
    }
    xmlAttrPtr attr = xmlNewDocProp(core.GetDoc(), detail::X(name), nullptr);
    if (attr == nullptr)
    {
        Throw(28, E_OUTOFMEMORY);
    }
    // An attribute begins with the same fields as a node, which lets it travel through node
    // pointers.
    core.AdoptOrphan(reinterpret_cast<xmlNodePtr>(attr));
    return std::make_shared<CsXmlAttribute>(CsNodeRef{GetNodeRef().pCore, reinterpret_cast<xmlNodePtr>(attr)});
}

std::shared_ptr<CsXmlElement> CsXmlDocument::GetDocumentElement()
{
    detail::CsXmlDocCore& core = Core(27);
    xmlNodePtr root = xmlDocGetRootElement(core.GetDoc());
    // A document without a root gives a wrapper with an empty reference, not a null pointer.
    return std::make_shared<CsXmlElement>(root != nullptr ? CsNodeRef{GetNodeRef().pCore, root} : CsNodeRef{});
}

void CsXmlDocument::SetDocumentElement(const std::shared_ptr<CsXmlElement>& element)
{
    detail::CsXmlDocCore& core = Core(30);
    // Comparing the cores ensures that the element comes from this document; a node from another
    // one would end up in a tree that does not own it.
    if (!element || element->GetNodeRef().pNode == nullptr || element->GetNodeRef().pCore != GetNodeRef().pCore)
    {
        Throw(30, E_INVALIDARG, CString("The element belongs to another document or is empty."));
    }
    xmlNodePtr node = element->GetNodeRef().pNode;
    xmlNodePtr root = xmlDocGetRootElement(core.GetDoc());
    // Going on with the present root would link it in front of itself and then move it out of the
    // document.
    if (root == node)
    {
        return;
    }
    // Detached first because the element may sit below the old root, which is about to leave the
    // tree.
    if (node->parent != nullptr)
    {
        xmlUnlinkNode(node);
    }
    // Linked in front of the old root while that is still in place, so the new one takes its
    // position among comments and processing instructions. The old root then goes to the orphans,
    // where existing wrappers can still use it.
    detail::LinkChild(reinterpret_cast<xmlNodePtr>(core.GetDoc()), node, root);
    if (root != nullptr)
    {
        detail::UnlinkToOrphan(core, root);
    }
}

CString CsXmlDocument::GetDocTypeName()
{
    detail::CsXmlDocCore& core = Core(26);
    xmlDtdPtr dtd = core.GetDoc()->intSubset;
    // A document without a DOCTYPE has no internal subset and gives an empty name.
    return dtd != nullptr ? detail::FromXml(dtd->name) : CString();
}

void CsXmlDocument::AddProcessingInstruction(const CString& target, const CString& data)
{
    detail::CsXmlDocCore& core = Core(29);
    // The comparison ignores case, so "XML" is taken as the declaration too.
    if (target.CompareNoCase("xml") == 0)
    {
        // The declaration is no node in libxml2: its version and encoding go to the document.
        const std::string& text = data.Str();
        const auto attribute = [&text](const char* name) -> std::string
        {
            const std::size_t at = text.find(name);
            if (at == std::string::npos)
            {
                return std::string();
            }
            // Either quote character may open the value, and the same one has to close it: for
            // encoding='UTF-8' the result is UTF-8. A missing name or quote gives an empty string,
            // which leaves the document's field alone.
            const std::size_t quote = text.find_first_of("\"'", at);
            if (quote == std::string::npos)
            {
                return std::string();
            }
            const std::size_t close = text.find(text[quote], quote + 1);
            return close == std::string::npos ? std::string() : text.substr(quote + 1, close - quote - 1);
        };
        const std::string version = attribute("version");
        const std::string encoding = attribute("encoding");
        xmlDocPtr doc = core.GetDoc();
        if (!version.empty())
        {
            // The document owns this string and frees it with libxml2's allocator, so the old one
            // is released here and the new one made with xmlStrdup.
            xmlFree(const_cast<xmlChar*>(doc->version));
            doc->version = xmlStrdup(reinterpret_cast<const xmlChar*>(version.c_str()));
        }
        if (!encoding.empty())
        {
            xmlFree(const_cast<xmlChar*>(doc->encoding));
            // Also decides the output of later saves, since Serialise uses the document's encoding
            // when given none.
            doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(encoding.c_str()));
        }
        return;
    }
    xmlNodePtr pi = xmlNewDocPI(core.GetDoc(), detail::X(target), detail::X(data));
    if (pi == nullptr)
    {
        Throw(29, E_OUTOFMEMORY);
    }
    // Goes after the nodes already in the document, so an instruction meant to stand before the
    // root has to be added before it.
    detail::LinkChild(reinterpret_cast<xmlNodePtr>(core.GetDoc()), pi, nullptr);
}

void CsXmlDocument::AddProcessingInstruction(const CString& data)
{
    AddProcessingInstruction(CString("xml"), data);
}

void CsXmlDocument::AddXmlDeclaration(double version, const CString& encoding)
{
    CString data;
    // The quotes matter: the declaration branch of AddProcessingInstruction finds both values by
    // them.
    data.Format("version=\"%s\" encoding=\"%s\"", detail::FloatText(version, 1).GetString(), encoding.GetString());
    AddProcessingInstruction(CString("xml"), data);
}

void CsXmlDocument::AddXmlDeclaration()
{
    AddXmlDeclaration(1.0, CString("UTF-8"));
}
} // namespace CsXml
