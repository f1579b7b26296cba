// SPDX-License-Identifier: MIT
#include "xml/detail/CsXsltTextMarks.h"

#include "common/CsTextMarks.h"

#include <libxml/tree.h>
#include <libxslt/extensions.h>
#include <libxslt/templates.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstring>
#include <string>
#include <string_view>

namespace CsXsltTextMarks
{
namespace
{
constexpr const char* Namespace = "urn:velmora:xslt";

const xmlChar* Xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

std::string_view View(const xmlChar* text)
{
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The compiled select expression of a text or identifier element, with the namespaces in scope where it stands.
struct MarkComp
{
    xsltElemPreComp base; // first: libxslt holds the element's compiled form by this part
    xmlXPathCompExprPtr select = nullptr;
    xmlNsPtr* namespaces = nullptr;
    int namespaceCount = 0;
};

void FreeMarkComp(xsltElemPreCompPtr comp)
{
    auto* mark = reinterpret_cast<MarkComp*>(comp);
    xmlXPathFreeCompExpr(mark->select);
    xmlFree(mark->namespaces);
    delete mark;
}

template <CsTextMarks::Kind kind>
void WriteShown(xsltTransformContextPtr ctxt, xmlNodePtr /*node*/, xmlNodePtr /*inst*/, xsltElemPreCompPtr comp)
{
    auto* mark = reinterpret_cast<MarkComp*>(comp);
    if (ctxt == nullptr || mark == nullptr || mark->select == nullptr || ctxt->insert == nullptr)
    {
        return;
    }
    xmlChar* text = xsltEvalXPathStringNs(ctxt, mark->select, mark->namespaceCount, mark->namespaces);
    if (text == nullptr)
    {
        return;
    }
    const std::string_view value = View(text);
    const std::size_t clean = CsTextMarks::CleanLength(value, kind);
    const std::string shown = clean == value.size() ? std::string() : CsTextMarks::Shown(value, kind);
    const xmlChar* written = clean == value.size() ? text : Xml(shown.c_str());
    if (*written != '\0')
    {
        // A text of a right-to-left script stands in an isolate of its own, so that its direction cannot move the
        // page's text beside it; any other needs none, as every control that could reorder it is marked.
        xmlNodePtr into = ctxt->insert;
        if (CsTextMarks::HasRightToLeft(View(written)))
        {
            into = xmlNewDocNode(ctxt->output, nullptr, Xml("bdi"), nullptr);
            into = into != nullptr ? xmlAddChild(ctxt->insert, into) : nullptr;
        }
        if (into != nullptr)
        {
            xsltCopyTextString(ctxt, into, written, 0);
        }
    }
    xmlFree(text);
}

template <CsTextMarks::Kind kind>
xsltElemPreCompPtr CompileShown(xsltStylesheetPtr style, xmlNodePtr inst, xsltTransformFunction /*function*/)
{
    if (style == nullptr || inst == nullptr)
    {
        return nullptr;
    }
    auto* mark = new MarkComp();
    std::memset(&mark->base, 0, sizeof mark->base);
    xsltInitElemPreComp(&mark->base, style, inst, WriteShown<kind>, FreeMarkComp);
    xmlChar* select = xmlGetNsProp(inst, Xml("select"), nullptr);
    if (select == nullptr)
    {
        xsltTransformError(nullptr, style, inst, "The element needs a select attribute.\n");
        style->errors++;
        return &mark->base;
    }
    mark->select = xsltXPathCompile(style, select);
    xmlFree(select);
    if (mark->select == nullptr)
    {
        style->errors++;
    }
    mark->namespaces = xmlGetNsList(inst->doc, inst);
    for (xmlNsPtr* ns = mark->namespaces; ns != nullptr && *ns != nullptr; ++ns)
    {
        ++mark->namespaceCount;
    }
    return &mark->base;
}
} // namespace

void RegisterElements()
{
    xsltRegisterExtModuleElement(Xml("text"), Xml(Namespace), CompileShown<CsTextMarks::kText>,
                                 WriteShown<CsTextMarks::kText>);
    xsltRegisterExtModuleElement(Xml("identifier"), Xml(Namespace), CompileShown<CsTextMarks::kIdentifier>,
                                 WriteShown<CsTextMarks::kIdentifier>);
}

} // namespace CsXsltTextMarks
