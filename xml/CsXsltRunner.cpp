// SPDX-License-Identifier: MIT
#include "xml/CsXsltRunner.h"

#include "common/CsTextMarks.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXsltStop.h"
#include "xml/detail/CsXsltTextMarks.h"

#include <libexslt/exslt.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xpathInternals.h>
#include <libxslt/documents.h>
#include <libxslt/extensions.h>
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

// The text as a page shows a document's text (CsTextMarks::kText).
std::string ShownText(const std::string& text)
{
    return CsTextMarks::Shown(text, CsTextMarks::kText);
}

// A decimal text in the Czech and Slovak form, made from its text and never through a double: its spaces
// normalised, a minus sign (U+2212), the whole part without leading zeros and grouped by three with no-break spaces,
// a decimal comma and the text's own decimals, at least minDecimals of them. A text that is no decimal number
// ("1e3", "12.3.4", "") is given back as it is, its spaces normalised and its bidirectional formatting characters
// shown as U+FFFD (ShownText). The report templates do the same in XSLT where the function is missing (xsltproc); the
// two must write the same text.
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
        return ShownText(s);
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
    const std::string shown = DecimalText(text != nullptr ? reinterpret_cast<const char*>(text) : "",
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

// The names of a path parted by "/".
std::vector<std::string> PathNames(const xmlChar* path)
{
    std::vector<std::string> names;
    for (std::string rest = path != nullptr ? reinterpret_cast<const char*>(path) : ""; !rest.empty();)
    {
        const std::size_t slash = rest.find('/');
        names.push_back(rest.substr(0, slash));
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    }
    return names;
}

// Whether node is a tree node that holds elements: an XPath node set may also hold namespace nodes, which are xmlNs
// records and have neither children nor a parent's fields.
bool HoldsElements(const xmlNode* node)
{
    return node != nullptr && (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE);
}

// Whether child is an element of the name in its parent's namespace.
bool IsChildNamed(const xmlNode* parent, const xmlNode* child, const xmlChar* name)
{
    const bool sameNamespace = child->ns == parent->ns || (child->ns != nullptr && parent->ns != nullptr &&
                                                           xmlStrEqual(child->ns->href, parent->ns->href));
    return child->type == XML_ELEMENT_NODE && sameNamespace && xmlStrEqual(child->name, name);
}

struct XmlCharFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// The text of an element holding a number: the usual number is one text node, read where it stands without a copy
// (joined kept empty); anything else is joined first into joined.
const char* NumberText(const xmlNode* element, std::unique_ptr<xmlChar, XmlCharFree>& joined)
{
    const xmlNode* only = element->children;
    if (only == nullptr)
    {
        return "";
    }
    if (only->next == nullptr && only->type == XML_TEXT_NODE && only->content != nullptr)
    {
        return reinterpret_cast<const char*>(only->content);
    }
    joined.reset(xmlXPathCastNodeToString(const_cast<xmlNode*>(element)));
    return joined ? reinterpret_cast<const char*>(joined.get()) : "";
}

// child-decimal(path, minDecimals): DecimalText of the first element that path (names parted by "/", each in its
// parent's namespace) leads to from the context node, or of "" when there is none. A line of the invoice page writes
// its numbers so, where a union of both ISDOC namespaces' names would walk the line's children twice for each.
void ChildDecimalFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 2)
    {
        xmlXPathSetArityError(ctxt);
        return;
    }
    const double minDecimals = xmlXPathPopNumber(ctxt);
    xmlChar* path = xmlXPathPopString(ctxt);
    if (xmlXPathCheckError(ctxt))
    {
        xmlFree(path);
        return;
    }
    const std::vector<std::string> names = PathNames(path);
    xmlFree(path);
    const xmlNode* at = ctxt->context != nullptr && HoldsElements(ctxt->context->node) ? ctxt->context->node : nullptr;
    for (std::size_t step = 0; at != nullptr && step < names.size(); ++step)
    {
        const xmlChar* name = reinterpret_cast<const xmlChar*>(names[step].c_str());
        const xmlNode* found = nullptr;
        for (const xmlNode* child = at->children; child != nullptr && found == nullptr; child = child->next)
        {
            found = IsChildNamed(at, child, name) ? child : nullptr;
        }
        at = found;
    }
    std::unique_ptr<xmlChar, XmlCharFree> joined;
    const std::string shown = DecimalText(at != nullptr && !names.empty() ? NumberText(at, joined) : "",
                                          minDecimals >= 0 && minDecimals <= 4 ? static_cast<int>(minDecimals) : 0);
    valuePush(ctxt, xmlXPathNewString(reinterpret_cast<const xmlChar*>(shown.c_str())));
}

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
    const std::vector<std::string> names = PathNames(path);
    xmlFree(path);
    NumberExtent extent;
    std::vector<const xmlNode*> level;
    for (int i = 0; parents != nullptr && i < parents->nodeNr; ++i)
    {
        if (HoldsElements(parents->nodeTab[i]))
        {
            level.push_back(parents->nodeTab[i]);
        }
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
                if (!IsChildNamed(parent, child, name))
                {
                    continue;
                }
                if (step + 1 < names.size())
                {
                    next.push_back(child);
                    continue;
                }
                std::unique_ptr<xmlChar, XmlCharFree> joined;
                extent.Add(NumberText(child, joined));
            }
        }
        level.swap(next);
    }
    valuePush(ctxt,
              xmlXPathNewFloat(extent.Width(minDecimals >= 0 && minDecimals <= 4 ? static_cast<int>(minDecimals) : 0)));
}

struct UriDeleter
{
    void operator()(xmlURI* uri) const { xmlFreeURI(uri); }
};

// What the transformation on this thread may read beside its source: the files below a folder, resolved with a
// trailing slash (a stylesheet file), or, for a stylesheet held in memory, what the caller's reader gives to
// document() and nothing else.
struct ReadRule
{
    std::string strFolder;
    bool bInMemory = false;
    const DocumentReader* pReader = nullptr;
};

thread_local ReadRule t_readRule;
// The transformation running on this thread and the stop it runs under: the loader serves only it, and the stop hook
// looks only at it.
thread_local xsltTransformContext* t_pRunning = nullptr;
thread_local const CsXsltStop* t_pStop = nullptr;

class ReadScope
{
public:
    explicit ReadScope(ReadRule rule) : m_outer(std::move(t_readRule)) { t_readRule = std::move(rule); }
    ~ReadScope() { t_readRule = std::move(m_outer); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    ReadRule m_outer;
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
    const std::string& folder = t_readRule.strFolder;
    if (uri == nullptr || *uri == '\0' || folder.empty())
    {
        return std::string();
    }
    std::string path = uri;
    std::unique_ptr<xmlURI, UriDeleter> parsed(xmlParseURI(uri));
    if (parsed && parsed->scheme != nullptr)
    {
        const bool localHost =
            parsed->server == nullptr || *parsed->server == '\0' || std::strcmp(parsed->server, "localhost") == 0;
        if (std::strcmp(parsed->scheme, "file") != 0 || !localHost || parsed->path == nullptr)
        {
            return std::string();
        }
        path = parsed->path;
    }
    const std::string real = RealPath(path);
    if (real.compare(0, folder.size(), folder) != 0)
    {
        return std::string();
    }
    return real;
}

// libxslt's loader for includes and imports and for document(), the only one while any transformation runs. A
// stylesheet file gets files inside its folder, parsed under the same rules as documents (no entities, no DTD, no
// network, errors kept); a stylesheet held in memory gets what its caller reads for the document() of this thread's
// transformation.
xmlDocPtr RunnerLoader(const xmlChar* uri, xmlDictPtr dictionary, int options, void* context, xsltLoadType type)
{
    xmlDocPtr doc = nullptr;
    if (t_readRule.bInMemory)
    {
        const DocumentReader* reader = t_readRule.pReader;
        if (type == XSLT_LOAD_DOCUMENT && context != nullptr && context == t_pRunning && uri != nullptr &&
            reader != nullptr && *reader)
        {
            doc = (*reader)(reinterpret_cast<const char*>(uri), dictionary);
        }
    }
    else
    {
        const std::string path = ConfinedPath(reinterpret_cast<const char*>(uri));
        doc = path.empty() ? nullptr
                           : CsLibXml2Layer::ParseFileWithDictionary(CString(path.c_str()), options, dictionary);
    }
    if (doc == nullptr && type == XSLT_LOAD_DOCUMENT && context != nullptr)
    {
        // libxslt would go on with an empty node-set, and the page would show a value missing without a word: a file
        // that may not be read stops the transformation, as a refused read does.
        xsltTransformError(static_cast<xsltTransformContextPtr>(context), nullptr, nullptr,
                           "The document cannot be read under the parse rules.\n");
    }
    return doc;
}

int AllowReadInStylesheetFolder(xsltSecurityPrefsPtr /*prefs*/, xsltTransformContextPtr /*context*/, const char* value)
{
    return ConfinedPath(value).empty() ? 0 : 1;
}

// libxslt keeps one document loader and one generic error handler for the whole process, and every transformation
// reads them unlocked. The first transformation to start takes both over and the last to end gives back what was
// there before, so they are written only while none of ours runs.
std::mutex g_globalsMutex;
int g_iRunning = 0;
xsltDocLoaderFunc g_pOuterLoader = nullptr;
xmlGenericErrorFunc g_pOuterError = nullptr;
void* g_pOuterErrorContext = nullptr;

class GlobalsScope
{
public:
    GlobalsScope()
    {
        std::lock_guard<std::mutex> lock(g_globalsMutex);
        if (g_iRunning++ == 0)
        {
            g_pOuterLoader = xsltDocDefaultLoader;
            g_pOuterError = xsltGenericError;
            g_pOuterErrorContext = xsltGenericErrorContext;
            xsltSetLoaderFunc(RunnerLoader);
            xsltSetGenericErrorFunc(nullptr, SilentError);
        }
    }
    ~GlobalsScope()
    {
        std::lock_guard<std::mutex> lock(g_globalsMutex);
        if (--g_iRunning == 0)
        {
            xsltDocDefaultLoader = g_pOuterLoader;
            xsltGenericError = g_pOuterError;
            xsltGenericErrorContext = g_pOuterErrorContext;
        }
    }
    GlobalsScope(const GlobalsScope&) = delete;
    GlobalsScope& operator=(const GlobalsScope&) = delete;
};

#ifdef WITH_DEBUGGER
// libxslt calls its debugger's handler before each instruction of a context whose debug status is set, on the
// transforming thread: there, and only there, the state that ends the transformation is written, so the thread that
// asks for a stop writes no field that libxslt reads. XSLT_STATE_STOPPED is what xsl:message terminate="yes" sets:
// libxslt leaves each template at once, and the rest only walks its loops to their ends.
void StopHook(xmlNodePtr /*instruction*/, xmlNodePtr /*node*/, xsltTemplatePtr /*templ*/,
              xsltTransformContextPtr context)
{
    if (context != nullptr && context == t_pRunning && t_pStop != nullptr && t_pStop->IsRequested())
    {
        context->state = XSLT_STATE_STOPPED;
    }
}
#endif

// libxslt's one-time set-up (its extension registry and the lock that guards it) runs before any two
// transformations can meet there: its own first-use set-up is not safe between threads.
void InitializeOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []()
                   {
                       xsltInit();
                       exsltRegisterAll();
                       CsXsltTextMarks::RegisterElements();
#ifdef WITH_DEBUGGER
                       // The debugger's callbacks have no getter to give them back by; the hook acts only on our
                       // own contexts, and only those get a debug status.
                       struct
                       {
                           xsltHandleDebuggerCallback handler;
                           xsltAddCallCallback add;
                           xsltDropCallCallback drop;
                       } callbacks = {StopHook, nullptr, nullptr};
                       xsltSetDebuggerCallbacks(3, &callbacks);
#endif
                   });
}

// The transformation on this thread for the stop hook and the loader, while it runs. Only a transformation under a
// stop gets a debug status: with one, libxslt leaves the documents document() loads out of its XPath ordering, which
// makes sorting their nodes slower. Without the debugger built into libxslt, a stop acts only before the
// transformation and after it.
class RunningScope
{
public:
    RunningScope(xsltTransformContext* context, const CsXsltStop* stop)
    {
        t_pRunning = context;
        t_pStop = stop;
#ifdef WITH_DEBUGGER
        if (stop != nullptr)
        {
            context->debugStatus = XSLT_DEBUG_RUN;
        }
#endif
    }
    ~RunningScope()
    {
        t_pRunning = nullptr;
        t_pStop = nullptr;
    }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

bool StopRequested(const CsXsltStop* stop)
{
    return stop != nullptr && stop->IsRequested();
}

// Reads of files: refused, allowed to the loader's judgement, or only inside the stylesheet's folder.
enum class FileReads
{
    Refused,
    ByLoader,
    InFolder,
};

std::unique_ptr<xsltSecurityPrefs, SecurityPrefsDeleter> MakeSecurityPrefs(FileReads reads)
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
    int set = 0;
    if (reads == FileReads::Refused)
    {
        set = xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_FILE, xsltSecurityForbid);
    }
    else if (reads == FileReads::InFolder)
    {
        set = xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_FILE, AllowReadInStylesheetFolder);
    }
    if (set != 0)
    {
        prefs.reset();
    }
    return prefs;
}

// Runs a built stylesheet over doc on this thread, under the security preferences and the stop; the result is
// dropped when the transformation did not end well or a stop was asked for by its end.
xmlDocPtr Run(xsltStylesheet* style, xmlDocPtr doc, FileReads reads, int parserOptions, CsXsltStop* stop,
              TreeResult::Failure& failure)
{
    failure = TreeResult::fResources;
    std::unique_ptr<xsltSecurityPrefs, SecurityPrefsDeleter> prefs = MakeSecurityPrefs(reads);
    std::unique_ptr<xsltTransformContext, TransformContextDeleter> context(xsltNewTransformContext(style, doc));
    // Without its security preferences a transformation does not run at all.
    if (!prefs || !context || xsltSetCtxtSecurityPrefs(prefs.get(), context.get()) != 0)
    {
        return nullptr;
    }
    failure = TreeResult::fTransformation;
    if (parserOptions != 0)
    {
        context->parserOptions = parserOptions;
    }
    xsltSetTransformErrorFunc(context.get(), nullptr, SilentError);
    xsltRegisterExtFunction(context.get(), reinterpret_cast<const xmlChar*>("decimal"),
                            reinterpret_cast<const xmlChar*>(FunctionNamespace), DecimalFunction);
    xsltRegisterExtFunction(context.get(), reinterpret_cast<const xmlChar*>("number-width"),
                            reinterpret_cast<const xmlChar*>(FunctionNamespace), NumberWidthFunction);
    xsltRegisterExtFunction(context.get(), reinterpret_cast<const xmlChar*>("child-decimal"),
                            reinterpret_cast<const xmlChar*>(FunctionNamespace), ChildDecimalFunction);
    if (StopRequested(stop))
    {
        return nullptr;
    }
    xmlDocPtr result = nullptr;
    {
        RunningScope running(context.get(), stop);
        result = xsltApplyStylesheetUser(style, doc, nullptr, nullptr, nullptr, context.get());
    }
    // A refused write, an xsl:message terminate or a stop: the partial result is not the page the template describes.
    // A stop asked for after the last instruction counts too: what follows (the result turned into text) is the
    // longer part of the work, and nobody wants it.
    if (result != nullptr && (context->state != XSLT_STATE_OK || StopRequested(stop)))
    {
        xmlFreeDoc(result);
        result = nullptr;
    }
    if (result != nullptr)
    {
        failure = TreeResult::fNone;
    }
    return result;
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

void StylesheetFree::operator()(_xsltStylesheet* style) const
{
    xsltFreeStylesheet(style);
}

void DocFree::operator()(_xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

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
    if (doc == nullptr || xslPath.IsEmpty() || StopRequested(stop))
    {
        return nullptr;
    }
    InitializeOnce();
    const std::string stylesheet = RealPath(xslPath.GetString());
    ReadRule rule;
    rule.strFolder = ReadableFolder(stylesheet);
    if (rule.strFolder.empty())
    {
        return nullptr;
    }
    ReadScope reads(std::move(rule));
    GlobalsScope globals;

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
    TreeResult::Failure failure = TreeResult::fNone;
    return Run(style.get(), doc, FileReads::InFolder, 0, stop, failure);
}

TreeResult ApplyTree(_xmlDoc* styleDoc, _xmlDoc* doc, const DocumentReader& readDocument, CsXsltStop* stop)
{
    std::unique_ptr<xmlDoc, DocFree> ownStyleDoc(styleDoc);
    TreeResult out;
    if (doc == nullptr || !ownStyleDoc)
    {
        out.eFailure = TreeResult::fTransformation;
        return out;
    }
    InitializeOnce();
    ReadRule rule;
    rule.bInMemory = true;
    rule.pReader = &readDocument;
    ReadScope reads(std::move(rule));
    GlobalsScope globals;
    // The stylesheet takes the document it is built from, but not when it fails to build.
    out.pStylesheet.reset(xsltParseStylesheetDoc(ownStyleDoc.get()));
    if (!out.pStylesheet)
    {
        out.eFailure = TreeResult::fStylesheet;
        return out;
    }
    ownStyleDoc.release();
    out.pResult.reset(Run(out.pStylesheet.get(), doc, readDocument ? FileReads::ByLoader : FileReads::Refused,
                          XML_PARSE_NONET | XML_PARSE_NOCDATA, stop, out.eFailure));
    return out;
}
} // namespace CsXsltRunner
