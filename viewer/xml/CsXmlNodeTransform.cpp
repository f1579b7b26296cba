// SPDX-License-Identifier: MIT
// The XSL transformations of CsXmlNode.
#include "viewer/xml/CsXmlDocument.h"
#include "viewer/xml/CsXmlException.h"
#include "viewer/xml/CsXmlNode.h"
#include "viewer/xml/detail/CsXmlLib.h"
#include "xml/CsXsltRunner.h"

#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxslt/xsltutils.h>

#include <memory>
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
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

using Transformed = CsXsltRunner::TreeResult;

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

// What document() reads is read and parsed as every document of this layer (a regular file within the size limit, no
// entity declarations, no DTD, no network, errors kept, not printed); null for anything else, which stops the
// transformation instead of reading as an empty node-set.
xmlDocPtr ReadDocument(const char* uri, xmlDictPtr dictionary)
{
    const std::string path = LocalPath(uri);
    std::string bytes;
    const char* refusal = nullptr;
    if (path.empty() || !detail::ReadDocumentFile(CString(path), bytes, refusal))
    {
        return nullptr;
    }
    detail::CsParseErrorRecord error;
    return detail::ParseSafe(bytes.data(), bytes.size(), uri, nullptr, true, error, dictionary);
}

// Runs through the project's one XSLT runner, which owns libxslt's process-wide slots: stylesheets never write files,
// create folders or use the network; document() reads local files only when the stylesheet's document allows it.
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
    const CsXsltRunner::DocumentReader reader = AllowsDocumentFunction(stylesheet)
                                                    ? CsXsltRunner::DocumentReader(ReadDocument)
                                                    : CsXsltRunner::DocumentReader();
    CsXsltRunner::TreeResult out = CsXsltRunner::ApplyTree(styleDoc.release(), input.get(), reader);
    switch (out.eFailure)
    {
    case CsXsltRunner::TreeResult::fNone:
        break;
    case CsXsltRunner::TreeResult::fStylesheet:
        Throw(code, E_FAIL, CString("The stylesheet is not valid."));
    case CsXsltRunner::TreeResult::fResources:
        Throw(code, E_OUTOFMEMORY);
    case CsXsltRunner::TreeResult::fTransformation:
        Throw(code, E_FAIL, CString("The transformation failed."));
    }
    return out;
}

std::string ResultText(const Transformed& transformed, int code)
{
    xmlChar* text = nullptr;
    int size = 0;
    if (xsltSaveResultToString(&text, &size, transformed.pResult.get(), transformed.pStylesheet.get()) != 0)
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
    document->GetNodeRef().pCore->ReplaceDoc(transformed.pResult.release());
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
