// SPDX-License-Identifier: MIT
#include "xml/CsXmlDocText.h"

#include "xml/CsXmlDoc.h"
#include "xml/CsXsltStop.h"
#include "xml/detail/CsOutputText.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// libxml2's formatter indents by two blanks a level, up to this many levels.
constexpr int MaxIndentLevels = 30;
// Sixty blanks, two for each of the thirty levels; Indent cuts its prefix from them, and the
// assertion below keeps the two constants in step.
constexpr std::string_view Blanks = "                                                            ";
static_assert(Blanks.size() == 2 * MaxIndentLevels);

// A null pointer becomes an empty view, so names, prefixes and contents that are absent write
// nothing.
std::string_view TextOf(const xmlChar* text)
{
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The nodes of one subtree, written as libxml2 2.9's formatted output writes them (xmlNodeDumpOutputInternal with
// formatting on): an element whose children hold text, CDATA or an entity reference is written as it is, everything
// else one node a line, indented by its depth. Characters stay UTF-8 everywhere, as in a save that names UTF-8.
class CsTreeWriter
{
public:
    CsTreeWriter(CsOutputText& out, const CsXsltStop* stop) : m_out(out), m_pStop(stop) {}

    // A failed append is remembered: later calls write nothing and return false. The helpers can
    // therefore chain calls without checking each one, and WriteSubtree sees the failure in its
    // loop condition.
    bool Put(std::string_view text)
    {
        m_bOk = m_bOk && m_out.Append(text);
        return m_bOk;
    }

    // False when the text could not grow or a stop was asked for.
    bool WriteSubtree(xmlNodePtr root)
    {
        // These three carry the walk's state, in place of recursion, so deep trees do not use up
        // the stack. While unformatted is set, format is false and everything inside that element
        // is written without added blanks or line ends.
        bool format = true;
        int level = 0;
        xmlNodePtr unformatted = nullptr;
        xmlNodePtr cur = root;
        while (m_bOk)
        {
            switch (cur->type)
            {
            case XML_ELEMENT_NODE:
                // The stop is polled once for each element, not for other nodes, so Write asks
                // once more at the end.
                if (m_pStop != nullptr && m_pStop->IsRequested())
                {
                    return false;
                }
                if (cur != root && format)
                {
                    Indent(level);
                }
                Put("<");
                QualifiedName(cur->ns, cur->name);
                for (xmlNsPtr ns = cur->nsDef; ns != nullptr; ns = ns->next)
                {
                    NamespaceDeclaration(ns);
                }
                for (xmlAttrPtr attribute = cur->properties; attribute != nullptr; attribute = attribute->next)
                {
                    Attribute(attribute);
                }
                if (cur->children == nullptr)
                {
                    Put("/>");
                    break;
                }
                // Added white space would become part of mixed content. For p holding the text a
                // and an empty b, the output stays <p>a<b/></p> on one line. The element is
                // remembered so that its end tag can switch formatting on again.
                if (format && HoldsText(cur))
                {
                    format = false;
                    unformatted = cur;
                }
                Put(format ? ">\n" : ">");
                ++level;
                cur = cur->children;
                continue;
            case XML_TEXT_NODE:
                if (cur->content != nullptr)
                {
                    // libxml2 marks text that is to be written unescaped by this shared name, so
                    // the pointer itself is compared, not the characters.
                    if (cur->name == xmlStringTextNoenc)
                    {
                        Put(TextOf(cur->content));
                    }
                    else
                    {
                        EscapedText(TextOf(cur->content));
                    }
                }
                break;
            case XML_PI_NODE:
                if (cur != root && format)
                {
                    Indent(level);
                }
                Put("<?");
                Put(TextOf(cur->name));
                if (cur->content != nullptr)
                {
                    Put(" ");
                    Put(TextOf(cur->content));
                }
                Put("?>");
                break;
            case XML_COMMENT_NODE:
                if (cur != root && format)
                {
                    Indent(level);
                }
                if (cur->content != nullptr)
                {
                    Put("<!--");
                    Put(TextOf(cur->content));
                    Put("-->");
                }
                break;
            case XML_ENTITY_REF_NODE:
                Put("&");
                Put(TextOf(cur->name));
                Put(";");
                break;
            case XML_CDATA_SECTION_NODE:
                CData(TextOf(cur->content));
                break;
            // Other node types write nothing themselves, but the step below still moves past them.
            default:
                break;
            }
            // On to the next node: after this one, or after the elements it ends.
            for (;;)
            {
                // Tested before next or parent is read, so the walk never leaves the subtree and
                // never reads the root's links, which a transformation may be changing at the
                // document's top.
                if (cur == root)
                {
                    return m_bOk;
                }
                // The line end follows the last child too, which puts the parent's end tag on a
                // line of its own. For a holding only an empty b, this writes <a>, then <b/>
                // indented by two, then </a> at the margin.
                if (format && cur->type != XML_XINCLUDE_START && cur->type != XML_XINCLUDE_END)
                {
                    Put("\n");
                }
                if (cur->next != nullptr)
                {
                    cur = cur->next;
                    break;
                }
                // No sibling is left, so the parent ends here. The loop then repeats with the
                // parent as the current node, closing as many elements as end at this point.
                cur = cur->parent;
                if (cur->type == XML_ELEMENT_NODE)
                {
                    level = std::max(level - 1, 0);
                    if (format)
                    {
                        Indent(level);
                    }
                    Put("</");
                    QualifiedName(cur->ns, cur->name);
                    Put(">");
                    // Restored only after the end tag, so nothing is added before it, while the
                    // next round of the loop writes the line end after it.
                    if (cur == unformatted)
                    {
                        format = true;
                        unformatted = nullptr;
                    }
                }
            }
        }
        return false;
    }

private:
    // Looks at direct children only, and blank text counts as well: an element that kept its white
    // space from parsing is written as it stands.
    static bool HoldsText(xmlNodePtr element)
    {
        for (xmlNodePtr child = element->children; child != nullptr; child = child->next)
        {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
                child->type == XML_ENTITY_REF_NODE)
            {
                return true;
            }
        }
        return false;
    }

    // Level 3 gives six blanks; level 40 is held at 30 and gives sixty.
    void Indent(int level) { Put(Blanks.substr(0, 2 * static_cast<std::size_t>(std::min(level, MaxIndentLevels)))); }

    void QualifiedName(xmlNsPtr ns, const xmlChar* name)
    {
        if (ns != nullptr && ns->prefix != nullptr)
        {
            Put(TextOf(ns->prefix));
            Put(":");
        }
        Put(TextOf(name));
    }

    // As libxml2 writes them: the xml prefix's is never written, the URI is quoted without escapes but for a double
    // quote in a URI that holds both kinds of quote.
    void NamespaceDeclaration(xmlNsPtr ns)
    {
        if (ns->type != XML_LOCAL_NAMESPACE || ns->href == nullptr ||
            (ns->prefix != nullptr && xmlStrEqual(ns->prefix, BAD_CAST "xml")))
        {
            return;
        }
        // Without a prefix this is the default namespace and the next call adds nothing: xmlns="u"
        // as against xmlns:p="u".
        Put(ns->prefix != nullptr ? " xmlns:" : " xmlns");
        Put(TextOf(ns->prefix));
        Put("=");
        const std::string_view uri = TextOf(ns->href);
        if (uri.find('"') == std::string_view::npos)
        {
            Put("\"");
            Put(uri);
            Put("\"");
        }
        else if (uri.find('\'') == std::string_view::npos)
        {
            Put("'");
            Put(uri);
            Put("'");
        }
        else
        {
            Put("\"");
            Escaped(uri, [](char c) { return c == '"' ? std::string_view("&quot;") : std::string_view(); });
            Put("\"");
        }
    }

    void Attribute(xmlAttrPtr attribute)
    {
        Put(" ");
        QualifiedName(attribute->ns, attribute->name);
        Put("=\"");
        // The value is a list of text and entity reference nodes. References are written by name,
        // not expanded, and an attribute without children gets an empty value.
        for (xmlNodePtr child = attribute->children; child != nullptr; child = child->next)
        {
            if (child->type == XML_TEXT_NODE)
            {
                Escaped(TextOf(child->content), AttributeEscape);
            }
            else if (child->type == XML_ENTITY_REF_NODE)
            {
                Put("&");
                Put(TextOf(child->name));
                Put(";");
            }
        }
        Put("\"");
    }

    // Line ends and tabs become references because a parser turns literal ones in an attribute
    // value into blanks. An empty result means the character stays as it is.
    static std::string_view AttributeEscape(char c)
    {
        switch (c)
        {
        case '\n':
            return "&#10;";
        case '\r':
            return "&#13;";
        case '\t':
            return "&#9;";
        case '"':
            return "&quot;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        default:
            return std::string_view();
        }
    }

    static std::string_view TextEscape(char c)
    {
        switch (c)
        {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        // A literal carriage return would be read back as a line feed, so it is written as a
        // reference. Quotes need no escape outside attributes.
        case '\r':
            return "&#13;";
        default:
            return std::string_view();
        }
    }

    void EscapedText(std::string_view text) { Escaped(text, TextEscape); }

    // Copies unchanged runs whole and puts replacements between them: for a<b the run a, then
    // &lt;, then the rest b. Going byte by byte is sound in UTF-8, since bytes of multi-byte
    // characters never equal the ASCII ones tested here.
    template <class Escape> void Escaped(std::string_view text, Escape escape)
    {
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            const std::string_view replacement = escape(text[i]);
            if (!replacement.empty())
            {
                Put(text.substr(start, i - start));
                Put(replacement);
                start = i + 1;
            }
        }
        Put(text.substr(start));
    }

    // A section's text is cut after each "]]" that a ">" follows, as libxml2 writes it, so that no section ends early.
    void CData(std::string_view text)
    {
        if (text.empty())
        {
            Put("<![CDATA[]]>");
            return;
        }
        std::size_t start = 0;
        // For a]]>b the cut falls after the brackets: the first section holds a]] and the second
        // >b. The search resumes at the ">", which starts the next section.
        for (std::size_t end = text.find("]]>"); end != std::string_view::npos; end = text.find("]]>", end + 2))
        {
            Put("<![CDATA[");
            Put(text.substr(start, end + 2 - start));
            Put("]]>");
            start = end + 2;
        }
        if (start < text.size())
        {
            Put("<![CDATA[");
            Put(text.substr(start));
            Put("]]>");
        }
    }

    CsOutputText& m_out;
    const CsXsltStop* m_pStop;
    bool m_bOk = true;
};

// Write callback for libxml2: the full length means success, and -1 reports that the text could
// not grow.
int AppendToText(void* context, const char* bytes, int length)
{
    return static_cast<CsOutputText*>(context)->Append(bytes, static_cast<std::size_t>(length)) ? length : -1;
}

struct SaveContextCloser
{
    void operator()(xmlSaveCtxtPtr context) const { xmlSaveClose(context); }
};

// The document type with its internal subset, by libxml2, which reads the declarations it holds and nothing of the
// document beyond them.
bool WriteDocumentType(CsOutputText& out, xmlNodePtr dtd)
{
    std::unique_ptr<xmlSaveCtxt, SaveContextCloser> context(xmlSaveToIO(AppendToText, nullptr, &out, "UTF-8", 0));
    // Closing flushes what is still buffered, so its result counts too. The pointer is released
    // first so that the holder does not close the context a second time; on an earlier failure the
    // holder closes it.
    return context && xmlSaveTree(context.get(), dtd) >= 0 && xmlSaveClose(context.release()) >= 0;
}
} // namespace

CsXmlDocText::CsXmlDocText(CsXmlDoc& doc)
{
    const xmlDocPtr tree = doc.GetUnderlyingDoc();
    // Leaving here keeps m_bWritable false, which makes Write refuse.
    if (tree == nullptr || tree->type != XML_DOCUMENT_NODE)
    {
        return;
    }
    m_bWritable = true;
    m_strDeclaration = "<?xml version=\"";
    m_strDeclaration += tree->version != nullptr ? reinterpret_cast<const char*>(tree->version) : "1.0";
    m_strDeclaration += "\" encoding=\"utf-8\"";
    // Values other than 0 and 1 mean the document states nothing, and the attribute is left out.
    if (tree->standalone == 0)
    {
        m_strDeclaration += " standalone=\"no\"";
    }
    else if (tree->standalone == 1)
    {
        m_strDeclaration += " standalone=\"yes\"";
    }
    m_strDeclaration += "?>\n";
    // The order is copied now because the sibling links at the top may change later; Write goes by
    // this list instead of those links.
    for (xmlNodePtr node = tree->children; node != nullptr; node = node->next)
    {
        m_lstTopNodes.push_back(node);
    }
}

bool CsXmlDocText::Write(const std::function<void(std::string_view)>& use, const CsXsltStop* stop) const
{
    if (!m_bWritable)
    {
        return false;
    }
    CsOutputText out;
    CsTreeWriter writer(out, stop);
    bool ok = writer.Put(m_strDeclaration);
    for (std::size_t i = 0; ok && i < m_lstTopNodes.size(); ++i)
    {
        xmlNodePtr node = m_lstTopNodes[i];
        // The document type goes into the same buffer past the writer, so its failure is carried
        // by ok alone. Its context is closed before the next node is written, which keeps the
        // order.
        ok = node->type == XML_DTD_NODE ? WriteDocumentType(out, node) : writer.WriteSubtree(node);
        ok = ok && (node->type == XML_XINCLUDE_START || node->type == XML_XINCLUDE_END || writer.Put("\n"));
    }
    // Catches a stop that came after the last element was polled, so that unwanted text is not
    // handed over.
    if (!ok || (stop != nullptr && stop->IsRequested()))
    {
        return false;
    }
    use(out.View());
    return true;
}
