// SPDX-License-Identifier: MIT
#include "xml/detail/CsSchemaIdTypes.h"

#include <libxml/parser.h>
#include <libxml/schemasInternals.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace CsSchemaIdTypes
{
namespace
{
constexpr std::string_view XSD_NAMESPACE = "http://www.w3.org/2001/XMLSchema";
// A schema of more documents than this is not read through: it is taken to name xs:ID.
constexpr std::size_t MAX_DOCUMENTS = 64;

struct DocDeleter
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

struct XmlCharDeleter
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlCharDeleter>;

std::string_view View(const xmlChar* text)
{
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

bool IsSchemaElement(const xmlNode* node, std::string_view name)
{
    return node->ns != nullptr && View(node->ns->href) == XSD_NAMESPACE && View(node->name) == name;
}

// Whether the QName, as written on element, names xs:ID.
bool NamesId(xmlNode* element, std::string_view qname)
{
    const std::size_t colon = qname.find(':');
    const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
    if (local != "ID")
    {
        return false;
    }
    const std::string prefix(colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon));
    // The prefix "xml" never names the schema namespace (and xmlSearchNs would add its declaration to the document).
    if (prefix == "xml")
    {
        return false;
    }
    const xmlNs* ns = xmlSearchNs(element->doc, element, prefix.empty() ? nullptr : BAD_CAST prefix.c_str());
    return ns != nullptr && View(ns->href) == XSD_NAMESPACE;
}

// The attributes of a schema element that name a type: one QName, or a list of them (memberTypes).
bool RefersToId(xmlNode* element)
{
    for (xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next)
    {
        const std::string_view name = View(attr->name);
        const bool list = name == "memberTypes";
        if (attr->ns != nullptr || (!list && name != "type" && name != "base" && name != "itemType"))
        {
            continue;
        }
        for (const xmlNode* child = attr->children; child != nullptr; child = child->next)
        {
            // A value made of an entity the parser did not expand cannot be read here.
            if (child->type != XML_TEXT_NODE)
            {
                return true;
            }
        }
        XmlText value(xmlNodeListGetString(element->doc, attr->children, 1));
        std::string_view rest = View(value.get());
        while (!rest.empty())
        {
            const std::size_t start = rest.find_first_not_of(" \t\r\n");
            if (start == std::string_view::npos)
            {
                break;
            }
            rest.remove_prefix(start);
            const std::size_t end = rest.find_first_of(" \t\r\n");
            if (NamesId(element, rest.substr(0, end)))
            {
                return true;
            }
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        }
    }
    return false;
}

// The document a schema element brings in, resolved as libxml2's schema parser resolves it: against the element's
// base, or the document's URL. Empty when it names none.
std::string Location(xmlNode* element)
{
    XmlText location(xmlGetNoNsProp(element, BAD_CAST "schemaLocation"));
    if (!location)
    {
        return std::string();
    }
    XmlText base(xmlNodeGetBase(element->doc, element));
    XmlText uri(xmlBuildURI(location.get(), base ? base.get() : element->doc->URL));
    return std::string(View(uri ? uri.get() : location.get()));
}

// Reads one document; true when it names xs:ID or cannot be read through. What it brings in is added to pending.
bool DocumentNamesId(xmlDoc* doc, std::vector<std::string>& pending)
{
    xmlNode* node = xmlDocGetRootElement(doc);
    while (node != nullptr)
    {
        if (node->type == XML_ENTITY_REF_NODE)
        {
            return true;
        }
        if (node->type == XML_ELEMENT_NODE)
        {
            if (RefersToId(node))
            {
                return true;
            }
            if (IsSchemaElement(node, "import") || IsSchemaElement(node, "include") ||
                IsSchemaElement(node, "redefine") || IsSchemaElement(node, "override"))
            {
                std::string location = Location(node);
                if (!location.empty())
                {
                    pending.push_back(std::move(location));
                }
            }
            if (node->children != nullptr)
            {
                node = node->children;
                continue;
            }
        }
        while (node != nullptr && node->next == nullptr)
        {
            node = node->parent;
            if (node != nullptr && node->type == XML_DOCUMENT_NODE)
            {
                node = nullptr;
            }
        }
        node = node != nullptr ? node->next : nullptr;
    }
    return false;
}
} // namespace

bool MayTypeAttributesAsId(_xmlSchema* schema)
{
    if (schema == nullptr || schema->doc == nullptr)
    {
        return true;
    }
    std::vector<std::string> pending;
    if (DocumentNamesId(schema->doc, pending))
    {
        return true;
    }
    std::set<std::string> seen;
    if (schema->doc->URL != nullptr)
    {
        seen.insert(reinterpret_cast<const char*>(schema->doc->URL));
    }
    while (!pending.empty())
    {
        const std::string uri = std::move(pending.back());
        pending.pop_back();
        if (!seen.insert(uri).second)
        {
            continue;
        }
        if (seen.size() > MAX_DOCUMENTS)
        {
            return true;
        }
        // Through the layer's entity loader, as libxml2's schema parser read it: memory entities, the schema's own
        // folder while its validation runs, never the network.
        std::unique_ptr<xmlDoc, DocDeleter> doc(
            xmlReadFile(uri.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        if (!doc || DocumentNamesId(doc.get(), pending))
        {
            return true;
        }
    }
    return false;
}
} // namespace CsSchemaIdTypes
