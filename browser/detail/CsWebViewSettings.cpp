// SPDX-License-Identifier: MIT
#include "browser/detail/CsWebViewSettings.h"

#include "browser/detail/CsWebView.h"

namespace
{
// Passes each setting straight to the web view. The setters give WithView a small function that
// turns the BOOL into a bool; WithView locks the weak pointer, so the view stays alive during the
// call, and answers HRESULT_INVALID_STATE without calling the function when the view is gone or
// closed.
template <class Apply> HRESULT WithView(const std::weak_ptr<CsWebView>& weak, Apply apply)
{
    const auto view = weak.lock();
    if (!view || view->IsClosed())
    {
        return HRESULT_INVALID_STATE;
    }
    apply(*view);
    return S_OK;
}
} // namespace

HRESULT CsWebViewSettings::PutAreDevToolsEnabled(BOOL enabled)
{
    return WithView(m_pView, [enabled](CsWebView& view) { view.SetDevToolsEnabled(enabled != FALSE); });
}

HRESULT CsWebViewSettings::PutAreDefaultContextMenusEnabled(BOOL enabled)
{
    return WithView(m_pView, [enabled](CsWebView& view) { view.SetContextMenusEnabled(enabled != FALSE); });
}

HRESULT CsWebViewSettings::PutAreDefaultScriptDialogsEnabled(BOOL enabled)
{
    return WithView(m_pView, [enabled](CsWebView& view) { view.SetScriptDialogsEnabled(enabled != FALSE); });
}

HRESULT CsWebViewSettings::PutIsWebMessageEnabled(BOOL enabled)
{
    return WithView(m_pView, [enabled](CsWebView& view) { view.SetWebMessagesEnabled(enabled != FALSE); });
}
