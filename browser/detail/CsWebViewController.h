// SPDX-License-Identifier: MIT
#pragma once

#include "browser/detail/CsEventList.h"
#include "browser/detail/CsWebViewTypes.h"

#include <memory>

// The controller of the stand-in layer: hosts one web view in a host window, places it there, reports when the
// keyboard focus leaves it, and closes it.
class CsWebViewController : public std::enable_shared_from_this<CsWebViewController>
{
public:
    // view may be null when WebKit could not make the page view; GetCoreWebView2 then hands out null.
    explicit CsWebViewController(std::shared_ptr<CsWebView> view);
    ~CsWebViewController();
    CsWebViewController(const CsWebViewController&) = delete;
    CsWebViewController& operator=(const CsWebViewController&) = delete;

    // Null once the controller is closed.
    HRESULT GetCoreWebView2(std::shared_ptr<CsWebView>* view) const;
    HRESULT PutBounds(const CsBounds& bounds);
    HRESULT GetBounds(CsBounds* bounds) const;
    // Drops of files and data from other programs onto the page; allowed by default.
    HRESULT PutAllowExternalDrop(BOOL allow);
    HRESULT AddLostFocus(CsFocusChangedHandler handler, EventRegistrationToken* token);
    HRESULT RemoveLostFocus(EventRegistrationToken token);
    // Closes the web view and destroys its window; handlers registered here end with it.
    HRESULT Close();

private:
    std::shared_ptr<CsWebView> m_pView;
    CsBounds m_bounds;
    CsEventList<CsFocusChangedHandler> m_lostFocus;
};
