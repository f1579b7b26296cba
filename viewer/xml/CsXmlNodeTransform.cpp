// SPDX-License-Identifier: MIT
// The XSL transformations of CsXmlNode.
#include "viewer/xml/CsXmlDocument.h"
#include "viewer/xml/CsXmlException.h"
#include "viewer/xml/CsXmlNode.h"
#include "viewer/xml/detail/CsXmlLib.h"

#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>
#include <mutex>
#include <string>

namespace CsXml
{
using detail::Throw;

namespace
{
struct DocDeleter
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
struct StylesheetDeleter
{
    void operator()(xsltStylesheetPtr style) const { xsltFreeStylesheet(style); }
};
struct TransformDeleter
{
    void operator()(xsltTransformContextPtr ctxt) const { xsltFreeTransformContext(ctxt); }
};
struct SecurityDeleter
{
    void operator()(xsltSecurityPrefsPtr prefs) const { xsltFreeSecurityPrefs(prefs); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

void IgnoreGeneric(void*, const char*, ...) {}

struct Transformed
{
    std::unique_ptr<xsltStylesheet, StylesheetDeleter> style;
    DocPtr result;
};

// The source as a document of its own: the whole document, or a copy of an element as the root.
DocPtr SourceDocument(xmlNodePtr node)
{
    if (node->type == XML_DOCUMENT_NODE)
    {
        return DocPtr(xmlCopyDoc(reinterpret_cast<xmlDocPtr>(node), 1));
    }
    DocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    xmlNodePtr copy = doc ? xmlDocCopyNode(node, doc.get(), 1) : nullptr;
    if (copy == nullptr || node->type != XML_ELEMENT_NODE)
    {
        if (copy != nullptr)
        {
            xmlFreeNode(copy);
        }
        return nullptr;
    }
    xmlDocSetRootElement(doc.get(), copy);
    xmlReconciliateNs(doc.get(), copy);
    return doc;
}

// Whether the stylesheet's document lets document() read local files ("AllowDocumentFunction", FALSE by default).
bool AllowsDocumentFunction(const std::shared_ptr<CsXmlNode>& stylesheet)
{
    if (!stylesheet || !stylesheet->GetNodeRef().pCore)
    {
        return false;
    }
    const auto& properties = stylesheet->GetNodeRef().pCore->m_lstProperties;
    const auto found = properties.find("AllowDocumentFunction");
    return found != properties.end() && found->second.iValue != 0;
}

// The transformation running on this thread, the only one whose document() DocumentLoader serves.
thread_local xsltTransformContextPtr t_pRunning = nullptr;

// The local path a document() URI names (a path, or a file: URI of this host); empty for anything else.
std::string LocalPath(const char* uri)
{
    struct UriDeleter
    {
        void operator()(xmlURIPtr parsed) const { xmlFreeURI(parsed); }
    };
    std::unique_ptr<xmlURI, UriDeleter> parsed(xmlParseURI(uri));
    if (!parsed || parsed->path == nullptr)
    {
        return std::string();
    }
    if (parsed->scheme != nullptr)
    {
        const bool localHost =
            parsed->server == nullptr || *parsed->server == '\0' || std::string(parsed->server) == "localhost";
        if (std::string(parsed->scheme) != "file" || !localHost)
        {
            return std::string();
        }
    }
    return parsed->path;
}

// libxslt's loader while a transformation runs: what document() reads is read and parsed as every document of this
// layer (a regular file within the size limit, no entity declarations, no DTD, no network, errors kept, not
// printed). A file that may not be read stops the transformation instead of reading as an empty node-set. The loader
// is process-wide: anything but the document() of this thread's transformation is refused.
xmlDocPtr DocumentLoader(const xmlChar* uri, xmlDictPtr dictionary, int /*options*/, void* context, xsltLoadType type)
{
    if (type != XSLT_LOAD_DOCUMENT || context == nullptr)
    {
        return nullptr;
    }
    auto* transform = static_cast<xsltTransformContextPtr>(context);
    xmlDocPtr doc = nullptr;
    const std::string path =
        transform == t_pRunning && uri != nullptr ? LocalPath(reinterpret_cast<const char*>(uri)) : std::string();
    std::string bytes;
    const char* refusal = nullptr;
    if (!path.empty() && detail::ReadDocumentFile(CString(path), bytes, refusal))
    {
        detail::CsParseErrorRecord error;
        doc = detail::ParseSafe(bytes.data(), bytes.size(), reinterpret_cast<const char*>(uri), nullptr, true, error,
                                dictionary);
    }
    if (doc == nullptr)
    {
        xsltTransformError(transform, nullptr, nullptr, "The document cannot be read under the parse rules.\n");
    }
    return doc;
}

// Holds libxslt's one document loader for a transformation, and gives the slot back only when no one took it over
// meanwhile (the program's XML layer installs its own loader while it transforms).
class LoaderScope
{
public:
    explicit LoaderScope(xsltTransformContextPtr transform) : m_pPrevious(xsltDocDefaultLoader)
    {
        t_pRunning = transform;
        xsltSetLoaderFunc(DocumentLoader);
    }
    ~LoaderScope()
    {
        if (xsltDocDefaultLoader == DocumentLoader)
        {
            xsltDocDefaultLoader = m_pPrevious;
        }
        t_pRunning = nullptr;
    }
    LoaderScope(const LoaderScope&) = delete;
    LoaderScope& operator=(const LoaderScope&) = delete;

private:
    xsltDocLoaderFunc m_pPrevious;
};

// Stylesheets never write files, create folders or use the network; document() reads local files only when
// allowed.
Transformed Run(xmlNodePtr source, const std::shared_ptr<CsXmlNode>& stylesheet, int code)
{
    if (!stylesheet || stylesheet->GetComNode() == nullptr)
    {
        Throw(code, E_POINTER);
    }
    xmlNodePtr styleNode = stylesheet->GetComNode();
    DocPtr styleDoc =
        SourceDocument(styleNode->type == XML_DOCUMENT_NODE ? styleNode : reinterpret_cast<xmlNodePtr>(styleNode->doc));
    DocPtr input = SourceDocument(source);
    if (!styleDoc || !input)
    {
        Throw(code, E_INVALIDARG, CString("The node cannot be transformed."));
    }
    xsltSetGenericErrorFunc(nullptr, IgnoreGeneric);
    Transformed out;
    // The stylesheet takes the document it is compiled from.
    out.style.reset(xsltParseStylesheetDoc(styleDoc.get()));
    if (!out.style)
    {
        Throw(code, E_FAIL, CString("The stylesheet is not valid."));
    }
    styleDoc.release();
    std::unique_ptr<xsltSecurityPrefs, SecurityDeleter> prefs(xsltNewSecurityPrefs());
    std::unique_ptr<xsltTransformContext, TransformDeleter> ctxt(xsltNewTransformContext(out.style.get(), input.get()));
    if (!prefs || !ctxt)
    {
        Throw(code, E_OUTOFMEMORY);
    }
    for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY, XSLT_SECPREF_READ_NETWORK,
                                      XSLT_SECPREF_WRITE_NETWORK})
    {
        xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid);
    }
    // document() reads files only where the stylesheet's document allows it ("AllowDocumentFunction", FALSE by
    // default), and what it reads is parsed as every document is (DocumentLoader).
    if (!AllowsDocumentFunction(stylesheet))
    {
        xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_FILE, xsltSecurityForbid);
    }
    ctxt->parserOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;
    if (xsltSetCtxtSecurityPrefs(prefs.get(), ctxt.get()) != 0)
    {
        Throw(code, E_FAIL);
    }
    xsltSetTransformErrorFunc(ctxt.get(), nullptr, IgnoreGeneric);
    {
        // One transformation of this layer at a time holds the loader.
        static std::mutex loading;
        std::lock_guard<std::mutex> lock(loading);
        LoaderScope loader(ctxt.get());
        out.result.reset(xsltApplyStylesheetUser(out.style.get(), input.get(), nullptr, nullptr, nullptr, ctxt.get()));
    }
    if (!out.result || ctxt->state != XSLT_STATE_OK)
    {
        Throw(code, E_FAIL, CString("The transformation failed."));
    }
    return out;
}

std::string ResultText(const Transformed& transformed, int code)
{
    xmlChar* text = nullptr;
    int size = 0;
    if (xsltSaveResultToString(&text, &size, transformed.result.get(), transformed.style.get()) != 0)
    {
        Throw(code, E_FAIL);
    }
    std::string result = text != nullptr
                             ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                             : std::string();
    xmlFree(text);
    return result;
}
} // namespace

CString CsXmlNode::TransformNode(const std::shared_ptr<CsXmlNode>& stylesheet)
{
    return CString(ResultText(Run(RequireNode(61), stylesheet, 61), 61));
}

void CsXmlNode::TransformNodeToObject(const std::shared_ptr<CsXmlNode>& stylesheet,
                                      const std::shared_ptr<CsXmlNode>& output)
{
    xmlNodePtr source = RequireNode(60);
    auto document = std::dynamic_pointer_cast<CsXmlDocument>(output);
    if (!document || !document->GetNodeRef().pCore)
    {
        Throw(60, E_INVALIDARG, CString("The output must be a document."));
    }
    Transformed transformed = Run(source, stylesheet, 60);
    document->GetNodeRef().pCore->ReplaceDoc(transformed.result.release());
}

void CsXmlNode::TransformNodeToFile(const std::shared_ptr<CsXmlNode>& stylesheet, const CString& path)
{
    const std::string text = ResultText(Run(RequireNode(68), stylesheet, 68), 68);
    if (!detail::WriteFileReplacing(path, text))
    {
        Throw(68, E_FAIL, CString("The file could not be written: ") + path);
    }
}
} // namespace CsXml
