// SPDX-License-Identifier: MIT
#include "xml/detail/CsXsltRunner.h"

#include "xml/CsLibXml2Layer.h"
#include "xml/CsXsltStop.h"

#include <libexslt/exslt.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace CsXsltRunner
{
namespace
{
struct StylesheetDeleter
{
    void operator()(xsltStylesheet* style) const { xsltFreeStylesheet(style); }
};

struct TransformContextDeleter
{
    void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};

struct SecurityPrefsDeleter
{
    void operator()(xsltSecurityPrefs* prefs) const { xsltFreeSecurityPrefs(prefs); }
};

// libxslt's own reports go nowhere: a failed transformation shows as a missing result.
void SilentError(void* /*context*/, const char* /*format*/, ...) {}

// The namespace of the functions our transformations offer their stylesheets beside XSLT's own.
constexpr const char* FunctionNamespace = "urn:velmora:xslt";

bool IsXPathSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A decimal text in the Czech and Slovak form, made from its text and never through a double: its spaces
// normalised, a minus sign (U+2212), the whole part without leading zeros and grouped by three with no-break spaces,
// a decimal comma and the text's own decimals, at least minDecimals of them. A text that is no decimal number
// ("1e3", "12.3.4", "") is given back as it is, its spaces normalised. The report templates do the same in XSLT
// where the function is missing (xsltproc); the two must write the same text.
std::string DecimalText(const std::string& text, int minDecimals)
{
    std::string s;
    for (const char c : text)
    {
        if (!IsXPathSpace(c))
        {
            s += c;
        }
        else if (!s.empty() && s.back() != ' ')
        {
            s += ' ';
        }
    }
    if (!s.empty() && s.back() == ' ')
    {
        s.pop_back();
    }
    const bool negative = !s.empty() && s[0] == '-';
    const std::string u = s.substr(!s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0);
    const std::size_t point = u.find('.');
    std::string whole = u.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : u.substr(point + 1);
    if (whole.size() + fraction.size() == 0 || (whole + fraction).find_first_not_of("0123456789") != std::string::npos)
    {
        return s;
    }
    const std::size_t zeros = whole.find_first_not_of('0');
    whole.erase(0, zeros == std::string::npos ? (whole.empty() ? 0 : whole.size() - 1) : zeros);
    std::string out = negative ? "\xE2\x88\x92" : "";
    if (whole.empty())
    {
        out += '0';
    }
    for (std::size_t i = 0; i < whole.size(); ++i)
    {
        if (i > 0 && (whole.size() - i) % 3 == 0)
        {
            out += "\xC2\xA0";
        }
        out += whole[i];
    }
    if (!fraction.empty() || minDecimals > 0)
    {
        out += ',';
        out += fraction;
        const int missing = std::min(minDecimals, 4) - static_cast<int>(fraction.size());
        if (missing > 0)
        {
            out.append(static_cast<std::size_t>(missing), '0');
        }
    }
    return out;
}

// decimal(text, minDecimals): DecimalText for XPath. The invoice page calls it several times per line of invoices
// with tens of thousands of lines, where the same work in XSLT takes many XPath steps per number.
void DecimalFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 2)
    {
        xmlXPathSetArityError(ctxt);
        return;
    }
    const double minDecimals = xmlXPathPopNumber(ctxt);
    xmlChar* text = xmlXPathPopString(ctxt);
    if (xmlXPathCheckError(ctxt))
    {
        xmlFree(text);
        return;
    }
    const std::string shown =
        DecimalText(text != nullptr ? reinterpret_cast<const char*>(text) : "",
                    minDecimals >= 0 && minDecimals <= 4 ? static_cast<int>(minDecimals) : 0);
    xmlFree(text);
    valuePush(ctxt, xmlXPathNewString(reinterpret_cast<const xmlChar*>(shown.c_str())));
}

// The room that the widest of a column's numbers takes on the page, in widths of a "0" (the page's ch), as
// DecimalText writes them with at least minDecimals decimals: the most whole digits, their group spaces and the
// decimal comma at half a "0" each, the most decimals, and half a "0" more when any is negative, as the minus sign,
// counted among the whole part's characters, is wider than a digit; no numbers take no room. The three are taken
// from different numbers where they differ, so the room is never less than any one needs. A text is read as it
// stands, its spaces and sign included, which can only add room: its characters before the first point are its
// whole part, those after it its decimals. The report templates measure the same in XSLT where the function is
// missing (xsltproc), in few steps per line; the two must give the same figure.
struct NumberExtent
{
    std::size_t whole = 0;
    std::size_t decimals = 0;
    bool negative = false;
    bool any = false;

    void Add(const char* text)
    {
        any = true;
        std::size_t length = 0;
        std::size_t point = std::string::npos;
        for (const char* c = text; *c != '\0'; ++c)
        {
            negative = negative || *c == '-';
            // A UTF-8 character counts once, at its first byte.
            if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80)
            {
                ++length;
                if (*c == '.' && point == std::string::npos)
                {
                    point = length - 1;
                }
            }
        }
        whole = std::max(whole, point == std::string::npos ? length : point);
        decimals = std::max(decimals, point == std::string::npos ? 0 : length - point - 1);
    }

    double Width(int minDecimals) const
    {
        if (!any)
        {
            return 0;
        }
        const double digits = static_cast<double>(std::max<std::size_t>(whole, 1));
        const double shown = std::max(static_cast<double>(decimals), static_cast<double>(minDecimals));
        return (negative ? 0.5 : 0) + digits + std::floor((digits - 1) / 3) * 0.5 + (shown > 0 ? 0.5 + shown : 0);
    }
};

// number-width(parents, path, minDecimals): the room of NumberExtent for the elements that path (names parted by
// "/", each in its parent's namespace) leads to from each of parents. The invoice page sizes its number columns by
// the widest number of each kind over all the lines: a path step per kind over thousands of lines costs more than
// the rest of the page.
void NumberWidthFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 3)
    {
        xmlXPathSetArityError(ctxt);
        return;
    }
    const double minDecimals = xmlXPathPopNumber(ctxt);
    xmlChar* path = xmlXPathPopString(ctxt);
    xmlNodeSetPtr parents = xmlXPathPopNodeSet(ctxt);
    if (xmlXPathCheckError(ctxt))
    {
        xmlFree(path);
        xmlXPathFreeNodeSet(parents);
        return;
    }
    std::vector<std::string> names;
    for (std::string rest = path != nullptr ? reinterpret_cast<const char*>(path) : ""; !rest.empty();)
    {
        const std::size_t slash = rest.find('/');
        names.push_back(rest.substr(0, slash));
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    }
    xmlFree(path);
    NumberExtent extent;
    std::vector<const xmlNode*> level;
    for (int i = 0; parents != nullptr && i < parents->nodeNr; ++i)
    {
        level.push_back(parents->nodeTab[i]);
    }
    xmlXPathFreeNodeSet(parents);
    for (std::size_t step = 0; step < names.size() && !level.empty(); ++step)
    {
        const xmlChar* name = reinterpret_cast<const xmlChar*>(names[step].c_str());
        std::vector<const xmlNode*> next;
        for (const xmlNode* parent : level)
        {
            for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
            {
                const bool sameNamespace = child->ns == parent->ns ||
                                           (child->ns != nullptr && parent->ns != nullptr &&
                                            xmlStrEqual(child->ns->href, parent->ns->href));
                if (child->type != XML_ELEMENT_NODE || !sameNamespace || !xmlStrEqual(child->name, name))
                {
                    continue;
                }
                if (step + 1 < names.size())
                {
                    next.push_back(child);
                    continue;
                }
                // The usual number is one text node, read where it stands; anything else is joined first.
                const xmlNode* only = child->children;
                if (only == nullptr)
                {
                    extent.Add("");
                }
                else if (only->next == nullptr && only->type == XML_TEXT_NODE && only->content != nullptr)
                {
                    extent.Add(reinterpret_cast<const char*>(only->content));
                }
                else if (xmlChar* text = xmlXPathCastNodeToString(child))
                {
                    extent.Add(reinterpret_cast<const char*>(text));
                    xmlFree(text);
                }
            }
        }
        level.swap(next);
    }
    valuePush(ctxt, xmlXPathNewFloat(
                        extent.Width(minDecimals >= 0 && minDecimals <= 4 ? static_cast<int>(minDecimals) : 0)));
}

struct UriDeleter
{
    void operator()(xmlURI* uri) const { xmlFreeURI(uri); }
};

// The folder of the stylesheet that is being loaded or applied on this thread, resolved, with a
// trailing slash. Everything a stylesheet reads (its includes and imports, document()) must lie in it.
thread_local std::string t_stylesheetFolder;

class FolderScope
{
public:
    explicit FolderScope(std::string folder) : m_strOuter(std::move(t_stylesheetFolder))
    {
        t_stylesheetFolder = std::move(folder);
    }
    ~FolderScope() { t_stylesheetFolder = std::move(m_strOuter); }
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

private:
    std::string m_strOuter;
};

std::string RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The resolved path of a URI or path when it names an existing file inside the stylesheet's folder
// (symbolic links and ".." resolved first); empty for anything else, the network included.
std::string ConfinedPath(const char* uri)
{
    if (uri == nullptr || *uri == '\0' || t_stylesheetFolder.empty())
    {
        return std::string();
    }
    std::string path = uri;
    std::unique_ptr<xmlURI, UriDeleter> parsed(xmlParseURI(uri));
    if (parsed && parsed->scheme != nullptr)
    {
        const bool localHost = parsed->server == nullptr || *parsed->server == '\0' ||
                               std::strcmp(parsed->server, "localhost") == 0;
        if (std::strcmp(parsed->scheme, "file") != 0 || !localHost || parsed->path == nullptr)
        {
            return std::string();
        }
        path = parsed->path;
    }
    const std::string real = RealPath(path);
    if (real.compare(0, t_stylesheetFolder.size(), t_stylesheetFolder) != 0)
    {
        return std::string();
    }
    return real;
}

// libxslt's loader for the stylesheet's includes and imports and for document(): only files inside the
// stylesheet's folder, parsed under the same rules as documents (no entities, no DTD, no network, errors kept).
xmlDocPtr ConfinedLoader(const xmlChar* uri, xmlDictPtr dictionary, int options, void* context, xsltLoadType type)
{
    const std::string path = ConfinedPath(reinterpret_cast<const char*>(uri));
    xmlDocPtr doc =
        path.empty() ? nullptr : CsLibXml2Layer::ParseFileWithDictionary(CString(path.c_str()), options, dictionary);
    if (doc == nullptr && type == XSLT_LOAD_DOCUMENT && context != nullptr)
    {
        // libxslt would go on with an empty node-set, and the page would show a value missing without a word: a file
        // that may not be read stops the transformation, as a refused read does.
        xsltTransformError(static_cast<xsltTransformContextPtr>(context), nullptr, nullptr,
                           "The document cannot be read under the parse rules.\n");
    }
    return doc;
}

int AllowReadInStylesheetFolder(xsltSecurityPrefsPtr /*prefs*/, xsltTransformContextPtr /*context*/,
                                const char* value)
{
    return ConfinedPath(value).empty() ? 0 : 1;
}

// libxslt has one loader for the whole process, and transformations run side by side on several threads (pages made
// ahead, the window's own): the first scope takes it over and the last gives it back, and only when no one took it
// over meanwhile (the viewer's own XML classes install theirs while they transform), so that no transformation runs
// with the default. The slot is written only when it holds another loader: libxslt reads it unlocked on the threads
// already transforming.
std::mutex g_loaderMutex;
int g_iLoaderScopes = 0;
xsltDocLoaderFunc g_pPreviousLoader = nullptr;

class LoaderScope
{
public:
    LoaderScope()
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        if (g_iLoaderScopes++ == 0)
        {
            g_pPreviousLoader = xsltDocDefaultLoader;
        }
        if (xsltDocDefaultLoader != ConfinedLoader)
        {
            xsltSetLoaderFunc(ConfinedLoader);
        }
    }
    ~LoaderScope()
    {
        std::lock_guard<std::mutex> lock(g_loaderMutex);
        if (--g_iLoaderScopes == 0 && xsltDocDefaultLoader == ConfinedLoader)
        {
            xsltDocDefaultLoader = g_pPreviousLoader;
        }
    }
    LoaderScope(const LoaderScope&) = delete;
    LoaderScope& operator=(const LoaderScope&) = delete;
};

std::unique_ptr<xsltSecurityPrefs, SecurityPrefsDeleter> MakeSecurityPrefs()
{
    std::unique_ptr<xsltSecurityPrefs, SecurityPrefsDeleter> prefs(xsltNewSecurityPrefs());
    if (!prefs)
    {
        return prefs;
    }
    const xsltSecurityOption forbidden[] = {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                                            XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK};
    for (xsltSecurityOption option : forbidden)
    {
        if (xsltSetSecurityPrefs(prefs.get(), option, xsltSecurityForbid) != 0)
        {
            prefs.reset();
            return prefs;
        }
    }
    if (xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_FILE, AllowReadInStylesheetFolder) != 0)
    {
        prefs.reset();
    }
    return prefs;
}
std::mutex g_rootsLock;
// Resolved, each with a trailing slash.
std::vector<std::string> g_roots;

// The folder a stylesheet at this resolved path reads from: the registered root that holds it, or
// else its own folder; empty when the path has no folder.
std::string ReadableFolder(const std::string& stylesheet)
{
    {
        std::lock_guard<std::mutex> lock(g_rootsLock);
        for (const std::string& root : g_roots)
        {
            if (stylesheet.compare(0, root.size(), root) == 0)
            {
                return root;
            }
        }
    }
    const std::size_t slash = stylesheet.rfind('/');
    return slash == std::string::npos ? std::string() : stylesheet.substr(0, slash + 1);
}
} // namespace

void AddRoot(const CString& folder)
{
    std::string root = RealPath(folder.GetString());
    if (root.empty())
    {
        return;
    }
    if (root.back() != '/')
    {
        root += '/';
    }
    std::lock_guard<std::mutex> lock(g_rootsLock);
    if (std::find(g_roots.begin(), g_roots.end(), root) == g_roots.end())
    {
        g_roots.push_back(std::move(root));
    }
}

_xmlDoc* Apply(_xmlDoc* doc, const CString& xslPath, CsXsltStop* stop)
{
    if (doc == nullptr || xslPath.IsEmpty() || (stop != nullptr && stop->IsRequested()))
    {
        return nullptr;
    }
    // libxslt's globals (its extension registry and the lock that guards it) are set up once, before any two
    // transformations can meet there: its own first-use set-up is not safe between threads. Everything else a
    // transformation touches is its own (stylesheet, context, security preferences) or locked (the loader), so
    // transformations never wait for each other.
    static std::once_flag globals;
    std::call_once(globals,
                   []()
                   {
                       xsltInit();
                       exsltRegisterAll();
                   });
    // The generic error handler is process-wide too, and others set theirs; it is written only when it is not ours,
    // as libxslt reads it unlocked on the threads already transforming.
    if (xsltGenericError != SilentError)
    {
        xsltSetGenericErrorFunc(nullptr, SilentError);
    }

    const std::string stylesheet = RealPath(xslPath.GetString());
    std::string readable = ReadableFolder(stylesheet);
    if (readable.empty())
    {
        return nullptr;
    }
    FolderScope folder(std::move(readable));
    LoaderScope loader;

    // The stylesheet is parsed by us, as a document is, not by xsltParseStylesheetFile, whose options
    // substitute entities and load the DTD.
    xmlDocPtr styleDoc = CsLibXml2Layer::ParseFile(CString(stylesheet.c_str()), XML_PARSE_NOCDATA);
    if (styleDoc == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<xsltStylesheet, StylesheetDeleter> style(xsltParseStylesheetDoc(styleDoc));
    if (!style)
    {
        // Not taken over by a stylesheet that failed to build.
        xmlFreeDoc(styleDoc);
        return nullptr;
    }
    std::unique_ptr<xsltSecurityPrefs, SecurityPrefsDeleter> prefs = MakeSecurityPrefs();
    std::unique_ptr<xsltTransformContext, TransformContextDeleter> context(xsltNewTransformContext(style.get(), doc));
    // Without its security preferences a transformation does not run at all.
    if (!prefs || !context || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0)
    {
        return nullptr;
    }
    xsltSetTransformErrorFunc(context.get(), nullptr, SilentError);
    xsltRegisterExtFunction(context.get(), reinterpret_cast<const xmlChar*>("decimal"),
                            reinterpret_cast<const xmlChar*>(FunctionNamespace), DecimalFunction);
    xsltRegisterExtFunction(context.get(), reinterpret_cast<const xmlChar*>("number-width"),
                            reinterpret_cast<const xmlChar*>(FunctionNamespace), NumberWidthFunction);
    if (stop != nullptr && !stop->Enter(context.get()))
    {
        return nullptr;
    }
    xmlDocPtr result = xsltApplyStylesheetUser(style.get(), doc, nullptr, nullptr, nullptr, context.get());
    if (stop != nullptr)
    {
        stop->Leave();
    }
    if (result != nullptr && context->state != XSLT_STATE_OK)
    {
        // A refused write, an xsl:message terminate or a stop: the partial result is not the page the
        // template describes.
        xmlFreeDoc(result);
        result = nullptr;
    }
    return result;
}
} // namespace CsXsltRunner
