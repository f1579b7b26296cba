// SPDX-License-Identifier: MIT
#include "xml/CsLib2Xml.h"

#include "xml/CsLibXml2Layer.h"
#include "xml/CsXsltRunner.h"
#include "xml/detail/CsLayerReference.h"
#include "xml/detail/CsReplaceFile.h"
#include "xml/detail/CsSchemaErrors.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Runs whole operations on XML files and texts: parse into a libxml2 tree, change, check or
// transform it, and write the result. The public calls first take a layer reference and then work
// through helpers that receive the address of the tree pointer. MakeIndentation may free the tree
// and put another, or null, in its place, so a holder may own the pointer only after that step.
// Trees, buffers and schema parsers are released by the deleters below when their scope ends.
struct DocDeleter
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocHolder = std::unique_ptr<xmlDoc, DocDeleter>;

struct XmlCharDeleter
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

struct SchemaParserDeleter
{
    void operator()(xmlSchemaParserCtxt* parser) const { xmlSchemaFreeParserCtxt(parser); }
};

// Canonical XML 1.0 (W3C REC-xml-c14n-20010315), whole document, comments kept. Empty on failure.
bool CanonicalBytes(xmlDoc* doc, std::string& out)
{
    xmlChar* raw = nullptr;
    const int size = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 1, &raw);
    std::unique_ptr<xmlChar, XmlCharDeleter> bytes(raw);
    // A negative size is libxml2's failure signal. A positive size without a buffer counts as
    // failure too, while size 0 does not.
    if (size < 0 || (size > 0 && !bytes))
    {
        return false;
    }
    out.assign(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(size));
    return true;
}
} // namespace

// Indents by saving with formatting and parsing the result again, so that the line breaks and
// spaces become text nodes of the tree. Without the second parse they would exist only in that one
// output, and a later canonical form would not contain them. If the save fails, the old tree stays
// in place.
void CsLib2Xml::MakeIndentation(_xmlDoc** doc)
{
    if (doc == nullptr || *doc == nullptr)
    {
        return;
    }
    std::string bytes;
    if (!CsLibXml2Layer::SaveToBytes(*doc, bytes, XML_SAVE_FORMAT))
    {
        return;
    }
    // The saved bytes are a separate copy, so the old tree can go before the new parse. Pointers
    // into the old tree are dead from here on, and the caller's pointer becomes null if the parse
    // fails.
    xmlFreeDoc(*doc);
    *doc = CsLibXml2Layer::ParseMemory(bytes.data(), bytes.size(), CString());
}

void CsLib2Xml::Canonize(_xmlDoc** doc)
{
    if (doc == nullptr || *doc == nullptr)
    {
        return;
    }
    std::string bytes;
    const bool ok = CanonicalBytes(*doc, bytes);
    xmlFreeDoc(*doc);
    *doc = ok ? CsLibXml2Layer::ParseMemory(bytes.data(), bytes.size(), CString()) : nullptr;
}

int CsLib2Xml::IndentDocument(const CString& path)
{
    CsLayerReference layer;
    if (!layer.IsStarted())
    {
        return 0;
    }
    xmlDoc* raw = CsLibXml2Layer::ParseFile(path);
    if (raw == nullptr)
    {
        return 0;
    }
    MakeIndentation(&raw);
    // Taken only now because MakeIndentation may have freed the tree that was parsed first; a
    // holder made earlier would free it a second time. An empty holder means the second parse
    // failed, and the file is then left untouched.
    DocHolder doc(raw);
    return doc ? CsLibXml2Layer::SaveToFile(&raw, path) : 0;
}

int CsLib2Xml::CanonizeDocument(const CString& path, int indentFirst)
{
    CsLayerReference layer;
    if (!layer.IsStarted())
    {
        return 0;
    }
    xmlDoc* raw = CsLibXml2Layer::ParseFile(path);
    if (raw != nullptr && indentFirst)
    {
        MakeIndentation(&raw);
    }
    DocHolder doc(raw);
    std::string bytes;
    if (!doc || !CanonicalBytes(doc.get(), bytes))
    {
        return 0;
    }
    // The canonical bytes are written directly, since SaveToFile would serialise the tree anew and
    // add an XML declaration. Commit runs only after a complete Write.
    CsReplaceFile file(path.GetString());
    return file.Write(bytes.data(), bytes.size()) && file.Commit() ? 1 : 0;
}

int CsLib2Xml::CanonizeDocument(const CString& text, CString& out, int indentFirst)
{
    CsLayerReference layer;
    if (!layer.IsStarted())
    {
        return 0;
    }
    xmlDoc* raw = CsLibXml2Layer::ParseMemory(text.GetString(), static_cast<std::size_t>(text.GetLength()), CString());
    if (raw != nullptr && indentFirst)
    {
        MakeIndentation(&raw);
    }
    DocHolder doc(raw);
    std::string bytes;
    if (!doc || !CanonicalBytes(doc.get(), bytes))
    {
        return 0;
    }
    // Assigned only after every step has succeeded, which keeps the caller's string unchanged on
    // failure.
    out = CString(bytes);
    return 1;
}

int CsLib2Xml::AddGlobalNamespace(_xmlDoc** doc, const CString& namespaceUri, const CString& prefix)
{
    xmlNodePtr root = xmlDocGetRootElement(*doc);
    if (root == nullptr)
    {
        return 0;
    }
    // libxml2 expresses the default namespace as a null prefix, not as an empty one.
    const xmlChar* prefixText = prefix.IsEmpty() ? nullptr : reinterpret_cast<const xmlChar*>(prefix.GetString());
    const xmlChar* uri = reinterpret_cast<const xmlChar*>(namespaceUri.GetString());
    // Returns null when the root already declares the prefix. With p bound to urn:a, asking for p
    // and urn:a finds that declaration in the loop below, whereas p and urn:b ends with 0.
    xmlNsPtr ns = xmlNewNs(root, uri, prefixText);
    if (ns == nullptr)
    {
        // The root already declares this prefix: use that declaration when it names the same URI;
        // otherwise leave the root as it is rather than strip it of its namespace.
        for (xmlNsPtr declared = root->nsDef; declared != nullptr; declared = declared->next)
        {
            // xmlStrEqual treats two null pointers as equal, so an existing default namespace is
            // matched as well.
            if (xmlStrEqual(declared->prefix, prefixText) && xmlStrEqual(declared->href, uri))
            {
                ns = declared;
            }
        }
        if (ns == nullptr)
        {
            return 0;
        }
    }
    xmlSetNs(root, ns);
    return 1;
}

int CsLib2Xml::AddGlobalNamespace(const CString& path, const CString& namespaceUri, const CString& prefix)
{
    CsLayerReference layer;
    if (!layer.IsStarted())
    {
        return 0;
    }
    xmlDoc* raw = CsLibXml2Layer::ParseFile(path);
    // The holder can own the tree at once here, because the helper changes it in place and never
    // replaces it.
    DocHolder doc(raw);
    if (!doc || !AddGlobalNamespace(&raw, namespaceUri, prefix))
    {
        return 0;
    }
    return CsLibXml2Layer::SaveToFile(&raw, path);
}

int CsLib2Xml::ValidateDocument(_xmlDoc** doc, const CString& xsdText)
{
    std::unique_ptr<xmlSchemaParserCtxt, SchemaParserDeleter> parser(
        xmlSchemaNewMemParserCtxt(xsdText.GetString(), xsdText.GetLength()));
    if (!parser)
    {
        return 0;
    }
    // Turns the convention round: 0 from the schema check means valid and becomes 1, any other
    // result becomes 0.
    return CsSchemaErrors::ValidateWithSchema(parser.get(), *doc) == 0 ? 1 : 0;
}

int CsLib2Xml::ValidateDocument(const CString& path, const CString& xsdText, int throwFirst)
{
    CsLayerReference layer;
    if (!layer.IsStarted())
    {
        return 0;
    }
    int result = 0;
    {
        xmlDoc* raw = CsLibXml2Layer::ParseFile(path);
        DocHolder doc(raw);
        if (!doc)
        {
            // The file did not load: with throwFirst the reason is raised as the first error.
            if (throwFirst)
            {
                throw new CsXmlSchemaValidationException(CsLibXml2Layer::GetLastParseError());
            }
            return 0;
        }
        result = ValidateDocument(&raw, xsdText);
    }
    // The records are taken before the layer's reference goes, so an ending layer cannot drop them.
    if (result == 0 && throwFirst)
    {
        CsSchemaErrors::ThrowFirstIfAny();
    }
    // Without throwFirst the collected errors are dropped here, and the caller learns only the 0.
    CsSchemaErrors::FreeList();
    return result;
}

int CsLib2Xml::XsltTransform(const CString& xmlPath, const CString& xslPath, const CString& outputPath)
{
    CsLayerReference layer;
    if (!layer.IsStarted())
    {
        return 0;
    }
    DocHolder input(CsLibXml2Layer::ParseFile(xmlPath));
    if (!input)
    {
        return 0;
    }
    xmlDoc* result = CsXsltRunner::Apply(input.get(), xslPath);
    // Declared after input, so the result tree is freed first, then the source tree, and the layer
    // reference goes last.
    DocHolder resultHolder(result);
    return result != nullptr ? CsLibXml2Layer::SaveToFile(&result, outputPath) : 0;
}
