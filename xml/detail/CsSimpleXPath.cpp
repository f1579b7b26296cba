// SPDX-License-Identifier: MIT
#include "xml/detail/CsSimpleXPath.h"

#include <libxml/tree.h>

#include <cstring>
#include <string>
#include <string_view>

namespace
{
struct Step
{
    std::string_view prefix;
    std::string_view name;
    bool attribute = false;
    std::string uri;
    bool hasUri = false;
};

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// "p:Name", "Name" or "@name"; false for anything else.
bool ParseStep(std::string_view text, Step& step)
{
    if (!text.empty() && text.front() == '@')
    {
        step.attribute = true;
        text.remove_prefix(1);
    }
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos)
    {
        if (step.attribute)
        {
            return false;
        }
        step.prefix = text.substr(0, colon);
        text.remove_prefix(colon + 1);
        if (step.prefix.empty())
        {
            return false;
        }
    }
    step.name = text;
    if (step.name.empty() || (step.name.front() >= '0' && step.name.front() <= '9') || step.name.front() == '-' ||
        step.name.front() == '.')
    {
        return false;
    }
    for (char c : step.prefix)
    {
        if (!IsNameChar(c))
        {
            return false;
        }
    }
    for (char c : step.name)
    {
        if (!IsNameChar(c))
        {
            return false;
        }
    }
    return true;
}

// The URI of prefix among the entries "xmlns:p=URI" separated by blanks.
bool FindUri(std::string_view namespaces, std::string_view prefix, std::string& uri)
{
    std::size_t start = 0;
    while (start < namespaces.size())
    {
        std::size_t end = namespaces.find(' ', start);
        if (end == std::string_view::npos)
        {
            end = namespaces.size();
        }
        const std::string_view entry = namespaces.substr(start, end - start);
        const std::size_t colon = entry.find(':');
        const std::size_t equals = entry.find('=');
        if (colon != std::string_view::npos && equals != std::string_view::npos && colon < equals &&
            entry.substr(colon + 1, equals - colon - 1) == prefix)
        {
            uri.assign(entry.substr(equals + 1));
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool NameIs(const xmlChar* actual, std::string_view expected)
{
    const char* text = reinterpret_cast<const char*>(actual);
    return text && std::strlen(text) == expected.size() && std::memcmp(text, expected.data(), expected.size()) == 0;
}

bool Matches(const xmlNode* node, const Step& step)
{
    if (!NameIs(node->name, step.name))
    {
        return false;
    }
    if (!step.hasUri)
    {
        return node->ns == nullptr || node->ns->href == nullptr || node->ns->href[0] == 0;
    }
    return node->ns && node->ns->href && NameIs(node->ns->href, step.uri);
}

void Walk(xmlNodePtr node, const std::vector<Step>& steps, std::size_t index, std::vector<_xmlNode*>& found,
          bool firstOnly)
{
    const Step& step = steps[index];
    const bool last = index + 1 == steps.size();
    if (step.attribute)
    {
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
        {
            if (Matches(reinterpret_cast<xmlNode*>(attribute), step))
            {
                found.push_back(reinterpret_cast<xmlNodePtr>(attribute));
                return;
            }
        }
        return;
    }
    for (xmlNodePtr child = node->children; child && !(firstOnly && !found.empty()); child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE || !Matches(child, step))
        {
            continue;
        }
        if (last)
        {
            found.push_back(child);
        }
        else
        {
            Walk(child, steps, index + 1, found, firstOnly);
        }
    }
}
} // namespace

namespace CsSimpleXPath
{
bool Select(_xmlNode* context, const CString& path, const CString& selectionNamespaces, std::vector<_xmlNode*>& found,
            bool firstOnly)
{
    if (!context || context->type != XML_ELEMENT_NODE)
    {
        return false;
    }
    const std::string_view text(path.GetString(), static_cast<std::size_t>(path.GetLength()));
    if (text.empty())
    {
        return false;
    }
    std::vector<Step> steps;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find('/', start);
        Step step;
        if (!ParseStep(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), step))
        {
            return false;
        }
        steps.push_back(step);
        if (end == std::string_view::npos)
        {
            break;
        }
        start = end + 1;
        if (steps.back().attribute)
        {
            return false;
        }
    }
    const std::string_view namespaces(selectionNamespaces.GetString(),
                                      static_cast<std::size_t>(selectionNamespaces.GetLength()));
    for (Step& step : steps)
    {
        if (!step.prefix.empty())
        {
            if (!FindUri(namespaces, step.prefix, step.uri))
            {
                // XPath refuses an undeclared prefix, and the caller then selects nothing.
                return true;
            }
            step.hasUri = true;
        }
    }
    Walk(context, steps, 0, found, firstOnly);
    return true;
}
} // namespace CsSimpleXPath
