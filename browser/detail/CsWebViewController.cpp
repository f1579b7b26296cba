// SPDX-License-Identifier: MIT
#include "browser/detail/CsWebViewController.h"

#include "browser/detail/CsWebView.h"

// Wraps one shared web view for its host: the view's lost-focus callback is passed on to the
// handlers registered here, and bounds are kept in m_bounds as well as forwarded. Close drops the
// handlers and the view; after it the setters give HRESULT_INVALID_STATE, the view getter hands
// out null, and GetBounds still answers from the copy.
CsWebViewController::CsWebViewController(std::shared_ptr<CsWebView> view) : m_pView(std::move(view))
{
    if (m_pView)
    {
        m_bounds = m_pView->GetBounds();
        m_pView->SetLostFocusHandler([this] { m_lostFocus.Raise(*this); });
    }
}

CsWebViewController::~CsWebViewController()
{
    Close();
}

HRESULT CsWebViewController::GetCoreWebView2(std::shared_ptr<CsWebView>* view) const
{
    if (!view)
    {
        return E_POINTER;
    }
    *view = m_pView;
    return S_OK;
}

HRESULT CsWebViewController::PutBounds(const CsBounds& bounds)
{
    if (!m_pView)
    {
        return HRESULT_INVALID_STATE;
    }
    m_bounds = bounds;
    m_pView->SetBounds(bounds);
    return S_OK;
}

HRESULT CsWebViewController::GetBounds(CsBounds* bounds) const
{
    if (!bounds)
    {
        return E_POINTER;
    }
    *bounds = m_bounds;
    return S_OK;
}

HRESULT CsWebViewController::PutAllowExternalDrop(BOOL allow)
{
    if (!m_pView)
    {
        return HRESULT_INVALID_STATE;
    }
    m_pView->SetAllowExternalDrop(allow != FALSE);
    return S_OK;
}

HRESULT CsWebViewController::AddLostFocus(CsFocusChangedHandler handler, EventRegistrationToken* token)
{
    return m_lostFocus.Add(std::move(handler), token);
}

HRESULT CsWebViewController::RemoveLostFocus(EventRegistrationToken token)
{
    return m_lostFocus.Remove(token);
}

HRESULT CsWebViewController::Close()
{
    // Handlers go first, so closing the view reaches none of them. A second Close, such as the
    // destructor's, finds m_pView null.
    m_lostFocus.Clear();
    if (m_pView)
    {
        m_pView->Close();
        m_pView.reset();
    }
    return S_OK;
}
