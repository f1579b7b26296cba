// SPDX-License-Identifier: MIT
// Parses the input as an XML document with the layer's safe options, then validates it against the ISDOC
// 6.0.2 invoice schema and runs a few XPath selections, as the reading road does. Whatever loads must keep within
// the bounds on start tags as libxml2 read it, whatever its encoding, and within the bounds on what libxml2 made of
// it (the strings of its name dictionary, the nodes of its tree): a document past them stops the run.
#include "xml/CsGenericXmlException.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>

namespace
{
// Every node of the tree, an attribute with its text and a namespace declaration counted as the layer counts them.
std::size_t CountNodes(const xmlNode* node)
{
    std::size_t count = 0;
    for (; node != nullptr; node = node->next)
    {
        ++count;
        if (node->type == XML_ELEMENT_NODE)
        {
            for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
            {
                count += 1 + CountNodes(attribute->children);
            }
            for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
            {
                ++count;
            }
        }
        if (node->type == XML_ELEMENT_NODE || node->type == XML_DTD_NODE)
        {
            count += CountNodes(node->children);
        }
    }
    return count;
}

void CheckBounds(const xmlNode* node, int inScope)
{
    for (; node != nullptr; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
        {
            continue;
        }
        int declarations = 0;
        int attributes = 0;
        for (const xmlNs* ns = node->nsDef; ns != nullptr; ns = ns->next)
        {
            ++declarations;
        }
        for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        {
            ++attributes;
        }
        if (attributes + declarations > CsLibXml2Layer::MAX_TAG_ATTRIBUTES ||
            inScope + declarations > CsLibXml2Layer::MAX_NAMESPACES_IN_SCOPE)
        {
            __builtin_trap();
        }
        CheckBounds(node->children, inScope + declarations);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
    {
        return 0;
    }
    try
    {
        CsXmlDocPtr doc(new CsXmlDoc());
        if (!doc->Load(CString(reinterpret_cast<const char*>(data), static_cast<int>(size)), 1))
        {
            return 0;
        }
        xmlDoc* const tree = doc->GetUnderlyingDoc();
        CheckBounds(xmlDocGetRootElement(tree), 0);
        // The three strings libxml2 puts into every dictionary besides the document's.
        if (CountNodes(tree->children) > static_cast<std::size_t>(CsLibXml2Layer::MAX_DOCUMENT_NODES) ||
            (tree->dict != nullptr &&
             xmlDictSize(tree->dict) > CsLibXml2Layer::MAX_DISTINCT_NAMES + CsLibXml2Layer::MAX_ID_ATTRIBUTES + 3))
        {
            __builtin_trap();
        }
        doc->SetSelectionNamespace("xmlns:inv=http://isdoc.cz/namespace/2013");
        doc->SelectNodes("//inv:InvoiceLine");
        doc->GetText("/*/inv:DocumentType");
        doc->GetDecimal("//inv:LegalMonetaryTotal/inv:PayableAmount");
        doc->AddXsdFilePath(VELMORA_SHARED_DIR "/isdoc/schemas/6.0.2/isdoc-invoice-6.0.2.xsd");
        doc->Validate();
        CString text;
        doc->SaveToString(text);
    }
    catch (CException* e)
    {
        e->Delete();
    }
    return 0;
}
