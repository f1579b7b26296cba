// SPDX-License-Identifier: MIT
#pragma once

#include "browser/detail/CsWebViewTypes.h"

#include <memory>

// The settings of one web view; they act on it at once and do nothing once it is closed.
class CsWebViewSettings
{
public:
    explicit CsWebViewSettings(std::weak_ptr<CsWebView> view) : m_pView(std::move(view)) {}

    HRESULT PutAreDevToolsEnabled(BOOL enabled);
    HRESULT PutAreDefaultContextMenusEnabled(BOOL enabled);
    // Without the default dialogs, alert, confirm and prompt return at once as if dismissed.
    HRESULT PutAreDefaultScriptDialogsEnabled(BOOL enabled);
    // Web messages in both directions; enabled by default.
    HRESULT PutIsWebMessageEnabled(BOOL enabled);

private:
    std::weak_ptr<CsWebView> m_pView;
};
