// SPDX-License-Identifier: MIT
#include "xml/CsXmlDoc.h"

#include "common/CsText.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlNodeTypes.h"
#include "xml/CsXsltStop.h"
#include "xml/detail/CsOutputText.h"
#include "xml/detail/CsReplaceFile.h"
#include "xml/detail/CsXmlNodeRegistry.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
struct DocFree
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocHolder = std::unique_ptr<xmlDoc, DocFree>;

// libxml2's formatted output caps the indentation at this many levels of two blanks.
constexpr int MAX_INDENT_LEVELS = 30;

// The code page whose bytes a code page stands for on this platform: the ANSI code page is UTF-8 here.
CsCPConverter::CodePage Effective(CsCPConverter::CodePage codePage)
{
    return codePage == CsCPConverter::cpAnsi ? CsCPConverter::cpUtf8 : codePage;
}

// The encoding name under which libxml2 (through iconv) writes the bytes of a code page.
const char* OutputEncodingName(CsCPConverter::CodePage codePage)
{
    switch (Effective(codePage))
    {
    case CsCPConverter::cpOem437:
        return "CP437";
    case CsCPConverter::cpOem850:
        return "CP850";
    case CsCPConverter::cpOem852:
        return "CP852";
    case CsCPConverter::cpWindows1250:
        return "windows-1250";
    case CsCPConverter::cpIso8859_1:
        return "ISO-8859-1";
    case CsCPConverter::cpIso8859_2:
        return "ISO-8859-2";
    default:
        return "utf-8";
    }
}

bool IsHtml(xmlDocPtr doc)
{
    return doc->type == XML_HTML_DOCUMENT_NODE;
}

void InsertIndentation(xmlDocPtr doc, xmlNodePtr element, int level)
{
    if (!element->children)
    {
        return;
    }
    // As libxml2's formatter: an element with text among its children keeps its content as it is.
    for (xmlNodePtr child = element->children; child; child = child->next)
    {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE || child->type == XML_ENTITY_REF_NODE)
        {
            return;
        }
    }
    auto indentation = [doc](int depth)
    {
        std::string text = "\n" + std::string(2 * static_cast<std::size_t>(std::min(depth, MAX_INDENT_LEVELS)), ' ');
        return xmlNewDocText(doc, reinterpret_cast<const xmlChar*>(text.c_str()));
    };
    xmlNodePtr child = element->children;
    while (child)
    {
        xmlNodePtr next = child->next;
        xmlAddPrevSibling(child, indentation(level + 1));
        if (child->type == XML_ELEMENT_NODE)
        {
            InsertIndentation(doc, child, level + 1);
        }
        child = next;
    }
    xmlAddChild(element, indentation(level));
}

// The indentation of the canonical form, which writes what the tree holds: formatted into the tree itself instead of
// re-parsing formatted output, as a second parse fails for HTML and costs a further copy. HTML trees are left as they
// are.
void IndentInPlace(xmlDocPtr doc)
{
    if (IsHtml(doc))
    {
        return;
    }
    for (xmlNodePtr child = doc->children; child; child = child->next)
    {
        if (child->type == XML_ELEMENT_NODE)
        {
            InsertIndentation(doc, child, 0);
        }
    }
}

CString BufferText(const xmlChar* content, int size)
{
    return content && size > 0 ? CString(reinterpret_cast<const char*>(content), size) : CString();
}

// The text a document is written into, for a transformation's result only while nobody has asked its
// transformation to stop (without a stop, to the end). It doubles as it fills (CsOutputText): libxml2 2.9's xmlBuffer
// grows by exactly what each write asks, so wherever a reallocation copies, a long text would cost the square of its
// length.
struct StoppableText
{
    CsOutputText text;
    const CsXsltStop* pStop = nullptr;
};

// A text that cannot grow ends the save with libxml2's own error, as a stop does.
int WriteUnlessStopped(void* context, const char* buffer, int length)
{
    auto* sink = static_cast<StoppableText*>(context);
    if (sink->pStop != nullptr && sink->pStop->IsRequested())
    {
        return -1;
    }
    return sink->text.Append(buffer, static_cast<std::size_t>(length)) ? length : -1;
}

// The same for the temporary file a transformation's result is written into: once a stop is asked for, nothing more
// reaches it, and it is never put in place.
struct StoppableFile
{
    CsReplaceFile* pFile;
    const CsXsltStop* pStop;
};

int WriteToFileUnlessStopped(void* context, const char* buffer, int length)
{
    auto* sink = static_cast<StoppableFile*>(context);
    if (sink->pStop->IsRequested() || !sink->pFile->Write(buffer, static_cast<std::size_t>(length)))
    {
        return -1;
    }
    return length;
}
} // namespace

CsXmlDoc::CsXmlDoc()
{
    InitInstance();
    m_bLayerStarted = CsLibXml2Layer::InitializeLibrary() != 0;
    if (m_bLayerStarted)
    {
        CreateNewDocument();
    }
}

CsXmlDoc::CsXmlDoc(CString path)
{
    m_bLayerStarted = CsLibXml2Layer::InitializeLibrary() != 0;
    InitInstance();
    m_strXmlFilePath = path;
}

CsXmlDoc::CsXmlDoc(CString path, CString /*unused*/) : CsXmlDoc(path) {}

CsXmlDoc::CsXmlDoc(CString path, CString /*unused1*/, CString /*unused2*/) : CsXmlDoc(path) {}

CsXmlDoc::~CsXmlDoc()
{
    EnsureDocDestroyed();
    // Only a reference that was taken is given back: a refused start-up must not end another user's.
    if (m_bLayerStarted)
    {
        CsLibXml2Layer::UninitializeLibrary();
    }
}

void CsXmlDoc::InitInstance()
{
    SetIndent(1);
    SetCanonical(0);
    SetCanonicalMode(0);
    SetConvertCodePage(1);
    SetConvertOutputXMLString(1);
    SetTargetCodePage(CsCPConverter::cpAnsi);
    SetReadOnly(0);
}

void CsXmlDoc::ResetInstance()
{
    EnsureDocDestroyed();
    InitInstance();
    ClearSchemas();
    ClearSelectionNamespace();
}

void CsXmlDoc::SetIndent(int indent)
{
    if (!IsReadOnly())
    {
        m_bIndent = indent;
    }
}

void CsXmlDoc::SetCanonical(int canonical)
{
    if (!IsReadOnly())
    {
        m_bCanonical = canonical;
    }
}

void CsXmlDoc::SetCanonicalMode(int mode)
{
    if (!IsReadOnly())
    {
        m_iCanonicalMode = mode;
    }
}

void CsXmlDoc::SetConvertCodePage(int convert)
{
    m_bConvertCodePage = convert;
}

void CsXmlDoc::SetConvertOutputXMLString(int convert)
{
    m_bConvertOutputXMLString = convert;
}

void CsXmlDoc::SetTargetCodePage(CsCPConverter::CodePage codePage)
{
    m_eTargetCodePage = codePage;
}

void CsXmlDoc::SetXmlFilePath(CString path)
{
    m_strXmlFilePath = path;
}

int CsXmlDoc::Load()
{
    return LoadInternal(m_strXmlFilePath, 1);
}

int CsXmlDoc::Load(const CString& text, int asIs)
{
    return LoadInternal(asIs ? text : ConvertValueToSrcCP(text), 0);
}

int CsXmlDoc::LoadInternal(CString source, int isFile)
{
    EnsureDocDestroyed();
    m_lstLastValidationExceptions.Clear();
    // Parsed with the layer's safe options: no network, no entities, no external DTD, bounded sizes.
    m_pDoc = isFile ? CsLibXml2Layer::ParseFile(source)
                    : CsLibXml2Layer::ParseMemory(source.GetString(), static_cast<std::size_t>(source.GetLength()),
                                                  CString());
    if (!m_pDoc)
    {
        // Why it did not load, for the caller to show: the parser's first error or the refusal.
        m_lstLastValidationExceptions.Add(CsLibXml2Layer::GetLastParseError());
        return 0;
    }
    m_eSourceCodePage = CsLibXml2Layer::GetCodePage(m_pDoc->charset);
    if (!xmlDocGetRootElement(m_pDoc))
    {
        return 0;
    }
    return Validate();
}

void CsXmlDoc::CreateNewDocument()
{
    CreateNewDocument("xml", CsCPConverter::cpUtf8);
}

void CsXmlDoc::CreateNewDocument(CString /*text*/, CsCPConverter::CodePage codePage)
{
    EnsureDocDestroyed();
    m_pDoc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    m_eSourceCodePage = codePage;
}

void CsXmlDoc::EnsureDocDestroyed()
{
    if (m_pDoc)
    {
        // Nodes removed from the tree still refer to it; they go first, while it exists.
        CsXmlNodeRegistry::ReleaseDocument(m_pDoc);
        xmlFreeDoc(m_pDoc);
        m_pDoc = nullptr;
    }
}

int CsXmlDoc::IsInitialized()
{
    return m_pDoc != nullptr;
}

_xmlDoc* CsXmlDoc::GetUnderlyingDoc()
{
    return m_pDoc;
}

_xmlNode* CsXmlDoc::GetUnderlyingNode()
{
    return m_pDoc ? xmlDocGetRootElement(m_pDoc) : nullptr;
}

// Both conversions skip the round trip through UTF-16 when the two code pages stand for the same bytes (the
// usual case here: the ANSI code page is UTF-8), since every value read or written passes through them.
CString CsXmlDoc::ConvertValueToTargetCP(const CString& text)
{
    if (!m_bConvertCodePage || Effective(m_eTargetCodePage) == Effective(m_eSourceCodePage))
    {
        return text;
    }
    return CsCPConverter::Convert(m_eTargetCodePage, text, m_eSourceCodePage);
}

CString CsXmlDoc::ConvertValueToSrcCP(const CString& text)
{
    if (!m_bConvertCodePage || Effective(m_eTargetCodePage) == Effective(m_eSourceCodePage))
    {
        return text;
    }
    return CsCPConverter::Convert(m_eSourceCodePage, text, m_eTargetCodePage);
}

void CsXmlDoc::SetSelectionNamespace(CString namespaces)
{
    m_strSelectionNamespaces = namespaces;
}

void CsXmlDoc::ClearSelectionNamespace()
{
    m_strSelectionNamespaces.Empty();
}

void CsXmlDoc::AddSelectionNamespacesToContext(_xmlXPathContext* context)
{
    if (!context)
    {
        return;
    }
    CsList<CString> pieces = CsText::Split(m_strSelectionNamespaces, " ");
    for (const CString& piece : pieces)
    {
        int colon = piece.Find(':');
        int equals = piece.Find('=');
        if (colon < 0 || equals <= 0 || colon > equals)
        {
            continue;
        }
        CString prefix = piece.Mid(colon + 1, equals - colon - 1);
        CString uri = piece.Mid(equals + 1);
        if (prefix.IsEmpty())
        {
            continue;
        }
        xmlXPathRegisterNs(context, reinterpret_cast<const xmlChar*>(prefix.GetString()),
                           reinterpret_cast<const xmlChar*>(uri.GetString()));
    }
}

CsNullable<Decimal> CsXmlDoc::GetDecimal()
{
    ThrowUnsupportedOperation(XmlExceptionCodes::GET_DIRECT_VALUE, "Document does not support direct value retrival.");
}

CsNullable<int> CsXmlDoc::GetInt()
{
    ThrowUnsupportedOperation(XmlExceptionCodes::GET_DIRECT_VALUE, "Document does not support direct value retrival.");
}

CsNullable<double> CsXmlDoc::GetDouble()
{
    ThrowUnsupportedOperation(XmlExceptionCodes::GET_DIRECT_VALUE, "Document does not support direct value retrival.");
}

CsNullable<int> CsXmlDoc::GetBool()
{
    ThrowUnsupportedOperation(XmlExceptionCodes::GET_DIRECT_VALUE, "Document does not support direct value retrival.");
}

CsNullable<COleDateTime> CsXmlDoc::GetDateTime()
{
    ThrowUnsupportedOperation(XmlExceptionCodes::GET_DIRECT_VALUE, "Document does not support direct value retrival.");
}

CsNullable<CString> CsXmlDoc::GetText()
{
    CString out;
    if (!SaveToString(out))
    {
        return CsNullable<CString>(CString(), 2, 1);
    }
    return CsNullable<CString>(out, 0, out.IsEmpty() ? 1 : 0);
}

_xmlNode* CsXmlDoc::AppendChildInternal(_xmlNode* child)
{
    if (!m_pDoc || !child)
    {
        return nullptr;
    }
    xmlNodePtr root = xmlDocGetRootElement(m_pDoc);
    if (root)
    {
        return xmlAddChild(root, child);
    }
    // Only an element can be the root; an attribute there would corrupt the tree.
    if (child->type != XML_ELEMENT_NODE)
    {
        return nullptr;
    }
    xmlDocSetRootElement(m_pDoc, child);
    return child;
}

CsXmlNodePtr CsXmlDoc::GetOwnerDocument()
{
    return CsXmlNodePtr(this);
}

CsXmlNodePtr CsXmlDoc::GetDocumentRootElement()
{
    xmlNodePtr root = GetUnderlyingNode();
    if (!root)
    {
        return CsXmlNodePtr();
    }
    CsXmlNodePtr element = Wrap(root, this);
    SetReadOnlyOf(element, 0);
    return element;
}

int CsXmlDoc::IsComplexType()
{
    return 1;
}

int CsXmlDoc::GetNodeType()
{
    return CsXmlNodeTypes::DOCUMENT;
}

int CsXmlDoc::HasValue()
{
    return 0;
}

int CsXmlDoc::HasSchema()
{
    return 0;
}

int CsXmlDoc::HasDefaultValue()
{
    return 0;
}

int CsXmlDoc::IsNillable()
{
    return 0;
}

CsXmlDocPtr CsXmlDoc::Copy()
{
    return Copy(0);
}

CsXmlDocPtr CsXmlDoc::Copy(int readOnly)
{
    CsXmlDocPtr copy(new CsXmlDoc());
    CopyInstanceValues(copy);
    copy->SetReadOnly(readOnly);
    return copy;
}

void CsXmlDoc::CopyInstanceValues(CsXmlDocPtr target)
{
    target->m_bCanonical = m_bCanonical;
    target->m_iCanonicalMode = m_iCanonicalMode;
    target->m_bConvertCodePage = m_bConvertCodePage;
    target->m_bConvertOutputXMLString = m_bConvertOutputXMLString;
    target->m_bIndent = m_bIndent;
    target->m_lstLastValidationExceptions = m_lstLastValidationExceptions;
    target->m_lstXsdFilePaths = m_lstXsdFilePaths;
    target->EnsureDocDestroyed();
    target->m_pDoc = m_pDoc ? xmlCopyDoc(m_pDoc, 1) : nullptr;
    target->m_eSourceCodePage = m_eSourceCodePage;
    target->m_strSelectionNamespaces = m_strSelectionNamespaces;
    target->m_strXmlFilePath = m_strXmlFilePath;
    target->m_eTargetCodePage = m_eTargetCodePage;
}

int CsXmlDoc::Save(CString path)
{
    return SaveToFileInternal(m_pDoc, path, m_bIndent, m_bCanonical);
}

int CsXmlDoc::Save(CString path, int canonical)
{
    return SaveToFileInternal(m_pDoc, path, m_bIndent, canonical);
}

int CsXmlDoc::SaveToString(CString& out)
{
    return SaveToStringInternal(m_pDoc, out, m_bIndent, m_bCanonical, m_bConvertOutputXMLString);
}

int CsXmlDoc::SaveToString(CString& out, int canonical)
{
    return SaveToStringInternal(m_pDoc, out, m_bIndent, canonical, m_bConvertOutputXMLString);
}

_xmlDoc* CsXmlDoc::IndentDocument(_xmlDoc* tree)
{
    if (!tree)
    {
        return nullptr;
    }
    xmlDocPtr copy = xmlCopyDoc(tree, 1);
    if (copy)
    {
        IndentInPlace(copy);
    }
    return copy;
}

_xmlDoc* CsXmlDoc::PrepareDocumentForSave(_xmlDoc* tree, int indent)
{
    if (!tree)
    {
        return nullptr;
    }
    return indent ? IndentDocument(tree) : xmlCopyDoc(tree, 1);
}

// Only the canonical form needs its indentation in a tree, as canonical XML writes what the tree holds: every other
// form is indented by libxml2's formatter as it is written, from the tree itself, which a long document's save would
// otherwise copy whole (with two nodes of blanks for each element) only to write it.
int CsXmlDoc::SaveToFileInternal(_xmlDoc* tree, CString path, int indent, int canonical)
{
    const bool copied = tree && canonical && indent;
    DocHolder indented(copied ? IndentDocument(tree) : nullptr);
    return WritePreparedToFile(copied ? indented.get() : tree, path, indent, canonical);
}

int CsXmlDoc::SaveOwnedTreeToFile(_xmlDoc* owned, CString path, int indent, int canonical, bool underStop)
{
    if (owned && canonical && indent)
    {
        IndentInPlace(owned);
    }
    return WritePreparedToFile(owned, path, indent, canonical, underStop);
}

int CsXmlDoc::WritePreparedToFile(_xmlDoc* prepared, CString path, int indent, int canonical, bool underStop)
{
    if (!prepared || path.IsEmpty())
    {
        return 0;
    }
    CsReplaceFile file(path.GetString());
    if (file.GetDescriptor() < 0)
    {
        return 0;
    }
    // A transformation's result: a stop asked for while it is written ends the writing at the next block, and the
    // temporary file goes without replacing the target.
    const CsXsltStop* stop = underStop ? m_pXsltStop.get() : nullptr;
    StoppableFile sink{&file, stop};
    bool ok = false;
    if (canonical)
    {
        // Canonical XML is always UTF-8.
        xmlOutputBufferPtr buffer = stop != nullptr
                                        ? xmlOutputBufferCreateIO(WriteToFileUnlessStopped, nullptr, &sink, nullptr)
                                        : xmlOutputBufferCreateFd(file.GetDescriptor(), nullptr);
        if (!buffer)
        {
            return 0;
        }
        ok = xmlC14NDocSaveTo(prepared, nullptr, m_iCanonicalMode, nullptr, 1, buffer) >= 0;
        ok = xmlOutputBufferClose(buffer) >= 0 && ok;
    }
    else
    {
        CString encoding = CsLibXml2Layer::GetDocumentCharset(m_eSourceCodePage);
        const int options = indent ? XML_SAVE_FORMAT : 0;
        xmlSaveCtxtPtr context =
            stop != nullptr ? xmlSaveToIO(WriteToFileUnlessStopped, nullptr, &sink, encoding.GetString(), options)
                            : xmlSaveToFd(file.GetDescriptor(), encoding.GetString(), options);
        if (!context)
        {
            return 0;
        }
        ok = xmlSaveDoc(context, prepared) == 0;
        ok = xmlSaveClose(context) >= 0 && ok;
    }
    return ok && (stop == nullptr || !stop->IsRequested()) && file.Commit() ? 1 : 0;
}

int CsXmlDoc::SaveToStringInternal(_xmlDoc* tree, CString& out, int indent, int canonical, int convertOutput)
{
    out.Empty();
    const bool copied = tree && canonical && indent;
    DocHolder indented(copied ? IndentDocument(tree) : nullptr);
    return WritePreparedToString(copied ? indented.get() : tree, out, indent, canonical, convertOutput);
}

int CsXmlDoc::SaveOwnedTreeToString(_xmlDoc* owned, CString& out, int indent, int canonical, int convertOutput,
                                    bool underStop)
{
    if (owned && canonical && indent)
    {
        IndentInPlace(owned);
    }
    return WritePreparedToString(owned, out, indent, canonical, convertOutput, underStop);
}

int CsXmlDoc::WritePreparedToString(_xmlDoc* prepared, CString& out, int indent, int canonical, int convertOutput,
                                    bool underStop)
{
    out.Empty();
    if (!prepared)
    {
        return 0;
    }
    if (canonical)
    {
        xmlOutputBufferPtr buffer = xmlAllocOutputBuffer(nullptr);
        if (!buffer)
        {
            return 0;
        }
        bool ok = xmlC14NDocSaveTo(prepared, nullptr, m_iCanonicalMode, nullptr, 1, buffer) >= 0;
        ok = ok && !(underStop && IsXsltStopRequested());
        if (ok)
        {
            xmlOutputBufferFlush(buffer);
            out = BufferText(xmlOutputBufferGetContent(buffer), static_cast<int>(xmlOutputBufferGetSize(buffer)));
        }
        xmlOutputBufferClose(buffer);
        return ok ? 1 : 0;
    }
    // libxml2 writes the bytes in the encoding they are wanted in, and names that encoding in the declaration;
    // characters that encoding lacks become character references, so nothing is lost.
    CString encoding;
    if (convertOutput && m_bConvertCodePage && Effective(m_eTargetCodePage) != Effective(m_eSourceCodePage))
    {
        encoding = OutputEncodingName(m_eTargetCodePage);
    }
    else
    {
        encoding = CsLibXml2Layer::GetDocumentCharset(m_eSourceCodePage);
    }
    const int options = indent ? XML_SAVE_FORMAT : 0;
    // A transformation's result: a stop asked for while it is written ends the writing at the next block, and
    // libxml2 walks the rest of the tree without writing a byte.
    StoppableText sink;
    sink.pStop = underStop ? m_pXsltStop.get() : nullptr;
    xmlSaveCtxtPtr context = xmlSaveToIO(WriteUnlessStopped, nullptr, &sink, encoding.GetString(), options);
    if (!context)
    {
        return 0;
    }
    bool ok = xmlSaveDoc(context, prepared) == 0;
    ok = xmlSaveClose(context) >= 0 && ok && (sink.pStop == nullptr || !sink.pStop->IsRequested());
    if (ok)
    {
        out = CString(sink.text.View());
    }
    return ok ? 1 : 0;
}
