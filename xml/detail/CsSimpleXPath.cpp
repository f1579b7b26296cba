// SPDX-License-Identifier: MIT
#include "xml/detail/CsSimpleXPath.h"

#include <libxml/tree.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace
{
struct Step
{
    std::string name;
    bool attribute = false;
    std::string uri;
    bool hasUri = false;
};

enum class Start
{
    Context,  // "a/b": children of the context element
    Document, // "/a/b": children of the document node
    Anywhere  // "//a/b": elements anywhere in the document
};

// A path parsed once, with its prefixes resolved through one set of selection namespaces.
struct Compiled
{
    bool simple = false;     // false: another form, evaluated as XPath
    bool undeclared = false; // a prefix the namespaces do not declare: selects nothing
    Start start = Start::Context;
    std::vector<Step> steps;
};

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// "p:Name", "Name" or "@name"; false for anything else.
bool ParseStep(std::string_view text, Step& step, std::string_view& prefix)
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
        prefix = text.substr(0, colon);
        text.remove_prefix(colon + 1);
        if (prefix.empty())
        {
            return false;
        }
    }
    if (text.empty() || (text.front() >= '0' && text.front() <= '9') || text.front() == '-' || text.front() == '.')
    {
        return false;
    }
    for (char c : prefix)
    {
        if (!IsNameChar(c))
        {
            return false;
        }
    }
    for (char c : text)
    {
        if (!IsNameChar(c))
        {
            return false;
        }
    }
    step.name.assign(text);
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

Compiled Compile(std::string_view text, std::string_view namespaces)
{
    Compiled compiled;
    if (text.size() >= 2 && text[0] == '/' && text[1] == '/')
    {
        compiled.start = Start::Anywhere;
        text.remove_prefix(2);
    }
    else if (!text.empty() && text[0] == '/')
    {
        compiled.start = Start::Document;
        text.remove_prefix(1);
    }
    if (text.empty())
    {
        return compiled;
    }
    std::vector<std::string_view> prefixes;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = text.find('/', start);
        Step step;
        std::string_view prefix;
        if (!ParseStep(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), step,
                       prefix))
        {
            return compiled;
        }
        compiled.steps.push_back(std::move(step));
        prefixes.push_back(prefix);
        if (end == std::string_view::npos)
        {
            break;
        }
        start = end + 1;
        if (compiled.steps.back().attribute)
        {
            return compiled;
        }
    }
    // The document node has no attributes, and attributes anywhere are left to XPath.
    if (compiled.start != Start::Context && compiled.steps.front().attribute)
    {
        return compiled;
    }
    compiled.simple = true;
    for (std::size_t i = 0; i < compiled.steps.size(); ++i)
    {
        if (!prefixes[i].empty())
        {
            Step& step = compiled.steps[i];
            if (!FindUri(namespaces, prefixes[i], step.uri))
            {
                // XPath refuses an undeclared prefix, and the caller then selects nothing.
                compiled.undeclared = true;
                break;
            }
            // A URI with a NUL in it matches no node's namespace.
            if (step.uri.find('\0') != std::string::npos)
            {
                compiled.undeclared = true;
                break;
            }
            step.hasUri = true;
        }
    }
    return compiled;
}

// Parsed paths per thread (documents are also read on worker threads), for the last few sets of selection
// namespaces; each set keeps a bounded number of paths and starts over when full.
class CompiledCache
{
public:
    const Compiled& Get(const std::string& path, const std::string& namespaces)
    {
        Set* set = nullptr;
        for (Set& candidate : m_sets)
        {
            if (candidate.used && candidate.namespaces == namespaces)
            {
                set = &candidate;
                break;
            }
        }
        if (!set)
        {
            set = &m_sets[m_next];
            m_next = (m_next + 1) % m_sets.size();
            set->used = true;
            set->namespaces = namespaces;
            set->paths.clear();
        }
        if (auto found = set->paths.find(path); found != set->paths.end())
        {
            return found->second;
        }
        if (set->paths.size() >= MaxPaths)
        {
            set->paths.clear();
        }
        return set->paths.emplace(path, Compile(path, namespaces)).first->second;
    }

private:
    static constexpr std::size_t MaxPaths = 512;
    struct Set
    {
        bool used = false;
        std::string namespaces;
        std::unordered_map<std::string, Compiled> paths;
    };
    std::array<Set, 4> m_sets;
    std::size_t m_next = 0;
};

const Compiled& Lookup(const CString& path, const CString& namespaces)
{
    thread_local CompiledCache cache;
    return cache.Get(path.Str(), namespaces.Str());
}

// Most names compared differ in their first character, which is checked before the call.
bool NameIs(const xmlChar* actual, const std::string& expected)
{
    const char* text = reinterpret_cast<const char*>(actual);
    return text && text[0] == expected[0] && std::strcmp(text, expected.c_str()) == 0;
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
    return node->ns && NameIs(node->ns->href, step.uri);
}

// Where the nodes found go: a list, or only the first one.
struct Sink
{
    std::vector<_xmlNode*>* list = nullptr;
    bool firstOnly = false;
    _xmlNode* first = nullptr;

    void Add(_xmlNode* node)
    {
        if (!first)
        {
            first = node;
        }
        if (list)
        {
            list->push_back(node);
        }
    }
    bool Done() const { return firstOnly && first; }
};

void AddAttribute(xmlNodePtr element, const Step& step, Sink& sink)
{
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
    {
        if (Matches(reinterpret_cast<xmlNode*>(attribute), step))
        {
            sink.Add(reinterpret_cast<xmlNodePtr>(attribute));
            return;
        }
    }
}

void Walk(xmlNodePtr node, const std::vector<Step>& steps, std::size_t index, Sink& sink)
{
    const Step& step = steps[index];
    const bool last = index + 1 == steps.size();
    if (step.attribute)
    {
        AddAttribute(node, step, sink);
        return;
    }
    for (xmlNodePtr child = node->children; child && !sink.Done(); child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE || !Matches(child, step))
        {
            continue;
        }
        if (last)
        {
            sink.Add(child);
        }
        else
        {
            Walk(child, steps, index + 1, sink);
        }
    }
}

// Whether element ends a chain of element steps: it matches the last, its parent the one before, and so on.
bool EndsChain(xmlNodePtr element, const std::vector<Step>& steps, std::size_t count)
{
    xmlNodePtr node = element;
    for (std::size_t i = count; i-- > 0; node = node->parent)
    {
        if (!node || node->type != XML_ELEMENT_NODE || !Matches(node, steps[i]))
        {
            return false;
        }
    }
    return true;
}

// Every element of the document in document order (the order XPath gives "//" results in), keeping those
// that end the chain of element steps, or their attribute for a final attribute step.
void WalkAnywhere(xmlDocPtr doc, const std::vector<Step>& steps, Sink& sink)
{
    const bool toAttribute = steps.back().attribute;
    const std::size_t count = toAttribute ? steps.size() - 1 : steps.size();
    // Most elements differ from the last element step in their name's first character: checked here first.
    const char initial = steps[count - 1].name[0];
    const xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc);
    xmlNodePtr node = doc->children;
    while (node)
    {
        if (node->type == XML_ELEMENT_NODE)
        {
            if (node->name && node->name[0] == static_cast<xmlChar>(initial) && EndsChain(node, steps, count))
            {
                if (toAttribute)
                {
                    AddAttribute(node, steps.back(), sink);
                }
                else
                {
                    sink.Add(node);
                }
                if (sink.Done())
                {
                    return;
                }
            }
            if (node->children)
            {
                node = node->children;
                continue;
            }
        }
        while (node && node != top && !node->next)
        {
            node = node->parent;
        }
        node = node && node != top ? node->next : nullptr;
    }
}

bool Run(_xmlNode* context, const CString& path, const CString& selectionNamespaces, Sink& sink)
{
    if (!context || context->type != XML_ELEMENT_NODE || path.IsEmpty())
    {
        return false;
    }
    const Compiled& compiled = Lookup(path, selectionNamespaces);
    if (!compiled.simple || (compiled.start != Start::Context && !context->doc))
    {
        return false;
    }
    if (compiled.undeclared)
    {
        return true;
    }
    switch (compiled.start)
    {
    case Start::Context:
        Walk(context, compiled.steps, 0, sink);
        break;
    case Start::Document:
        Walk(reinterpret_cast<xmlNodePtr>(context->doc), compiled.steps, 0, sink);
        break;
    case Start::Anywhere:
        WalkAnywhere(context->doc, compiled.steps, sink);
        break;
    }
    return true;
}
} // namespace

namespace CsSimpleXPath
{
bool Select(_xmlNode* context, const CString& path, const CString& selectionNamespaces, std::vector<_xmlNode*>& found,
            bool firstOnly)
{
    Sink sink;
    sink.list = &found;
    sink.firstOnly = firstOnly;
    return Run(context, path, selectionNamespaces, sink);
}

bool SelectFirst(_xmlNode* context, const CString& path, const CString& selectionNamespaces, _xmlNode*& found)
{
    Sink sink;
    sink.firstOnly = true;
    const bool simple = Run(context, path, selectionNamespaces, sink);
    found = sink.first;
    return simple;
}
} // namespace CsSimpleXPath
