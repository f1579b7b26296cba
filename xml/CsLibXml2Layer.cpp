// SPDX-License-Identifier: MIT
#include "xml/CsLibXml2Layer.h"

#include "xml/CsXmlAttribute.h"
#include "xml/CsXmlDSignature.h"
#include "xml/CsXmlElement.h"
#include "xml/detail/CsReplaceFile.h"
#include "xml/detail/CsSchemaErrors.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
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

struct BufferDeleter
{
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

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

bool SaveToBuffer(xmlDocPtr doc, xmlBuffer* buffer)
{
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, nullptr, 0);
    if (save == nullptr)
    {
        return false;
    }
    long result = xmlSaveDoc(save, doc);
    // xmlSaveClose flushes into the buffer; a failure there is a failed save too.
    int closed = xmlSaveClose(save);
    return result == 0 && closed >= 0;
}
} // namespace

int CsLibXml2Layer::InitializeLibrary()
{
    if (m_iInitializationCount == 0)
    {
        if (s_mainThread.has_value() && *s_mainThread != std::this_thread::get_id())
        {
            return 0;
        }
        s_mainThread = std::this_thread::get_id();
        xmlInitParser();
        xmlXPathInit();
        // No global DTD or entity defaults (see the class comment): every parse names its options.
        xmlSetExternalEntityLoader(SafeEntityLoader);
        xmlSetGenericErrorFunc(nullptr, SilentGenericError);
        xmlSetStructuredErrorFunc(nullptr, SilentStructuredError);
        xmlIndentTreeOutput = 1;
    }
    ++m_iInitializationCount;
    return 1;
}

void CsLibXml2Layer::UninitializeLibrary()
{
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

int CsLibXml2Layer::SaveToFile(_xmlDoc** doc, const CString& path)
{
    if (doc == nullptr || *doc == nullptr || path.GetLength() == 0)
    {
        return 0;
    }
    std::unique_ptr<xmlBuffer, BufferDeleter> buffer(xmlBufferCreate());
    if (!buffer || !SaveToBuffer(*doc, buffer.get()))
    {
        return 0;
    }
    CsReplaceFile file(path.GetString());
    const bool written = file.Write(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                                    static_cast<std::size_t>(xmlBufferLength(buffer.get())));
    return written && file.Commit() ? 1 : 0;
}

int CsLibXml2Layer::SaveToString(_xmlDoc** doc, CString& out)
{
    if (doc == nullptr || *doc == nullptr)
    {
        return 0;
    }
    std::unique_ptr<xmlBuffer, BufferDeleter> buffer(xmlBufferCreate());
    if (!buffer || !SaveToBuffer(*doc, buffer.get()))
    {
        return 0;
    }
    out = CString(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())), xmlBufferLength(buffer.get()));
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
    return XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
}

_xmlDoc* CsLibXml2Layer::ParseMemory(const void* data, std::size_t size, const CString& url, int extraOptions)
{
    if (data == nullptr || size > static_cast<std::size_t>(INT_MAX))
    {
        return nullptr;
    }
    // Options that would open the document to its DTD are never honoured, whoever asks.
    int options = (GetParseOptions() | extraOptions) &
                  ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_XINCLUDE);
    return xmlReadMemory(static_cast<const char*>(data), static_cast<int>(size),
                         url.GetLength() > 0 ? url.GetString() : nullptr, nullptr, options);
}

_xmlDoc* CsLibXml2Layer::ParseFile(const CString& path, int extraOptions)
{
    std::ifstream file(path.GetString(), std::ios::binary);
    if (!file)
    {
        return nullptr;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
    {
        return nullptr;
    }
    return ParseMemory(bytes.data(), bytes.size(), path, extraOptions);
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
