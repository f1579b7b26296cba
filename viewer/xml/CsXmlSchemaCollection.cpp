// SPDX-License-Identifier: MIT
#include "viewer/xml/CsXmlSchemaCollection.h"

#include "common/CsFileUtils.h"
#include "viewer/xml/CsXmlDocument.h"
#include "viewer/xml/detail/CsSchemaCache.h"
#include "viewer/xml/detail/CsXmlLib.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>

#include <fstream>
#include <iterator>
#include <string>

namespace CsXml
{
namespace
{
// While a schema compiles, libxml2 reads its imports and includes through the process's entity
// loader, with options we cannot choose. For that time the loader allows local files only.
class LocalFilesOnly
{
public:
    // The loader is one setting for the whole process, so the previous one is saved before the
    // swap and put back by the destructor, also when compiling throws. Nested scopes restore in
    // reverse order.
    LocalFilesOnly() : m_pPrevious(xmlGetExternalEntityLoader()) { xmlSetExternalEntityLoader(Load); }
    ~LocalFilesOnly() { xmlSetExternalEntityLoader(m_pPrevious); }
    // A copy would restore the saved loader a second time, at the wrong moment.
    LocalFilesOnly(const LocalFilesOnly&) = delete;
    LocalFilesOnly& operator=(const LocalFilesOnly&) = delete;

private:
    // The libxml2 loader called here refuses network addresses such as http ones and leaves other
    // names to the default loader.
    static xmlParserInputPtr Load(const char* url, const char* id, xmlParserCtxtPtr ctxt)
    {
        return xmlNoNetExternalEntityLoader(url, id, ctxt);
    }
    xmlExternalEntityLoader m_pPrevious;
};

struct SchemaParserDeleter
{
    void operator()(xmlSchemaParserCtxtPtr ctxt) const { xmlSchemaFreeParserCtxt(ctxt); }
};

// Without a handler libxml2 would print its messages to the error stream. Compile learns of a
// failure from the null schema instead.
void IgnoreErrors(void*, xmlErrorPtr) {}

// Compiles a schema document; the document is only read (libxml2 copies what it keeps).
std::unique_ptr<xmlSchema, detail::SchemaDeleter> Compile(xmlDocPtr doc)
{
    // Must live until after xmlSchemaParse, since that call is what fetches imports and includes.
    LocalFilesOnly scope;
    std::unique_ptr<xmlSchemaParserCtxt, SchemaParserDeleter> ctxt(xmlSchemaNewDocParserCtxt(doc));
    if (!ctxt)
    {
        detail::Throw(32, E_OUTOFMEMORY);
    }
    xmlSchemaSetParserStructuredErrors(ctxt.get(), IgnoreErrors, nullptr);
    std::unique_ptr<xmlSchema, detail::SchemaDeleter> schema(xmlSchemaParse(ctxt.get()));
    if (!schema)
    {
        detail::Throw(32, E_FAIL, CString("The schema could not be compiled."));
    }
    return schema;
}

// Keeps at most one schema per namespace, compared byte by byte. A replacement frees the old
// schema and keeps its index; a new namespace goes to the end.
void Store(detail::CsSchemaCache& cache, const CString& namespaceUri,
           std::unique_ptr<xmlSchema, detail::SchemaDeleter> schema)
{
    for (auto& entry : cache.lstSchemas)
    {
        if (entry.first == namespaceUri.Str())
        {
            entry.second = std::move(schema);
            return;
        }
    }
    cache.lstSchemas.emplace_back(namespaceUri.Str(), std::move(schema));
}
} // namespace

CsXmlSchemaCollection::CsXmlSchemaCollection() : m_pCache(std::make_shared<detail::CsSchemaCache>()) {}

// Shares the given set instead of copying it. Null is refused here, so the other methods use
// m_pCache without a check.
CsXmlSchemaCollection::CsXmlSchemaCollection(std::shared_ptr<detail::CsSchemaCache> cache) : m_pCache(std::move(cache))
{
    if (!m_pCache)
    {
        detail::Throw(31, E_POINTER);
    }
}

void CsXmlSchemaCollection::Add(const CString& namespaceUri, const CString& path)
{
    // Binary mode hands the bytes to the parser unchanged, so it can work out the encoding itself.
    std::ifstream file(path.GetString(), std::ios::binary);
    if (!file)
    {
        detail::Throw(32, E_FAIL, CString("The schema file cannot be read: ") + path);
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    detail::CsParseErrorRecord error;
    xmlDocPtr doc = detail::ParseSafe(bytes.data(), bytes.size(), path.GetString(), nullptr, false, error);
    if (doc == nullptr)
    {
        detail::Throw(32, E_FAIL, error.reason);
    }
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> owned(doc, xmlFreeDoc);
    // Compile finishes before Store touches the list, so a schema that fails to compile leaves the
    // one already held in place.
    Store(*m_pCache, namespaceUri, Compile(doc));
}

void CsXmlSchemaCollection::Add(const CString& namespaceUri, const CsXmlDocument& schema)
{
    const detail::CsNodeRef& ref = schema.GetNodeRef();
    if (ref.pNode == nullptr || !ref.pCore)
    {
        detail::Throw(32, E_POINTER);
    }
    // Compiles the whole document behind the object. The tree stays with its owner; the set keeps
    // only the compiled schema.
    Store(*m_pCache, namespaceUri, Compile(ref.pCore->GetDoc()));
}

// An unknown namespace is ignored. Removing an entry moves the later ones down, so indexes taken
// earlier for GetNamespaceURI no longer fit.
void CsXmlSchemaCollection::Remove(const CString& namespaceUri)
{
    auto& list = m_pCache->lstSchemas;
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->first == namespaceUri.Str())
        {
            // erase invalidates the iterator, so the loop has to end here; Store keeps namespaces
            // unique, so there is no second match to look for.
            list.erase(it);
            return;
        }
    }
}

long CsXmlSchemaCollection::GetLength()
{
    return static_cast<long>(m_pCache->lstSchemas.size());
}

CString CsXmlSchemaCollection::GetNamespaceURI(long index)
{
    if (index < 0 || index >= GetLength())
    {
        detail::Throw(32, E_INVALIDARG);
    }
    return CString(m_pCache->lstSchemas[static_cast<std::size_t>(index)].first);
}
} // namespace CsXml
