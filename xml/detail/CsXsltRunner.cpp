// SPDX-License-Identifier: MIT
#include "xml/detail/CsXsltRunner.h"

#include "xml/CsLibXml2Layer.h"

#include <libexslt/exslt.h>
#include <libxml/tree.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>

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
            break;
        }
    }
    return prefs;
}
} // namespace

_xmlDoc* Apply(_xmlDoc* doc, const CString& xslPath)
{
    if (doc == nullptr || xslPath.IsEmpty())
    {
        return nullptr;
    }
    // Registration is process-wide and idempotent.
    exsltRegisterAll();
    xsltSetGenericErrorFunc(nullptr, SilentError);

    std::unique_ptr<xsltStylesheet, StylesheetDeleter> style;
    {
        CsLibXml2Layer::LocalFileScope localFiles;
        style.reset(xsltParseStylesheetFile(reinterpret_cast<const xmlChar*>(xslPath.GetString())));
    }
    if (!style)
    {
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
    xmlDocPtr result = xsltApplyStylesheetUser(style.get(), doc, nullptr, nullptr, nullptr, context.get());
    if (result != nullptr && context->state != XSLT_STATE_OK)
    {
        // A refused write or an xsl:message terminate: the partial result is not the page the
        // template describes.
        xmlFreeDoc(result);
        result = nullptr;
    }
    return result;
}
} // namespace CsXsltRunner
