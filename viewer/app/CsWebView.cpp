// SPDX-License-Identifier: MIT
#include "viewer/app/CsWebView.h"

#include "browser/CsWebBrowser.h"
#include "common/CsFileUtils.h"
#include "common/CsText.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsTempFolder.h"

#include <wx/webview.h>

CsWebView::CsWebView(wxWindow* parent) : CsReaderViewBase(parent)
{
    m_pBrowser = new CsWebBrowser();
    m_pBrowser->SetSilent(TRUE);
    const wxRect rect = GetContentRect();
    m_pBrowser->CreateAsync(wxBORDER_NONE, rect, this, 1, [this]() { OnBrowserCreated(); });
    Bind(wxEVT_SIZE, &CsWebView::OnSize, this);
}

void CsWebView::InitPane()
{
    LayoutBrowser();
}

BOOL CsWebView::IsAllowedAddress(const CString& url)
{
    if (url.IsEmpty() || url == "about:blank")
    {
        return TRUE;
    }
    const CString path = CsFileUtils::PathFromUrl(url);
    const CString folder = CsTempFolder::GetPath();
    return !path.IsEmpty() && !folder.IsEmpty() && CsFileUtils::IsInFolder(path, folder) ? TRUE : FALSE;
}

void CsWebView::OnBrowserCreated()
{
    // The browser's page window is its first child. Handlers bound later run first, so this one sees every
    // navigation before the browser's own and can stop it there.
    for (wxWindow* child : m_pBrowser->GetChildren())
    {
        if (auto* page = wxDynamicCast(child, wxWebView))
        {
            page->Bind(wxEVT_WEBVIEW_NAVIGATING, &CsWebView::OnNavigating, this);
            page->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& event) { event.Veto(); });
            if (CsOpenTrace::IsOn())
            {
                page->Bind(wxEVT_WEBVIEW_NAVIGATED,
                           [this](wxWebViewEvent& event)
                           {
                               event.Skip();
                               CString step;
                               step.Format("pane %d committed", GetViewKind());
                               CsOpenTrace::Mark(step.GetString());
                           });
            }
            break;
        }
    }
    m_pBrowser->DisablePopups();
    m_pBrowser->EnableDefaultContextMenu(FALSE);
    LayoutBrowser();
    if (CsOpenTrace::IsOn())
    {
        CString step;
        step.Format("pane %d browser ready", GetViewKind());
        CsOpenTrace::Mark(step.GetString());
    }
}

void CsWebView::OnNavigating(wxWebViewEvent& event)
{
    if (!IsAllowedAddress(CString(event.GetURL().utf8_str().data())))
    {
        event.Veto();
        return;
    }
    event.Skip();
}

void CsWebView::ShowFile(const CString& path)
{
    SetCurrentPath(path);
    NavigateTo(path);
}

void CsWebView::NavigateTo(const CString& path)
{
    m_strNavigated = path;
    m_pBrowser->AllowExternalDrop(FALSE);
    CsWebBrowser::CallbackFunc onLoaded;
    if (CsOpenTrace::IsOn())
    {
        onLoaded = [this]()
        {
            CString step;
            step.Format("pane %d loaded %s", GetViewKind(), m_pBrowser->GetLocationURL().GetString());
            CsOpenTrace::Mark(step.GetString());
        };
    }
    m_pBrowser->Navigate(path.IsEmpty() ? CString("about:blank") : path, onLoaded);
}

wxRect CsWebView::GetBrowserRect() const
{
    return GetContentRect();
}

void CsWebView::LayoutBrowser()
{
    if (m_pBrowser != nullptr)
    {
        const wxRect rect = GetBrowserRect();
        m_pBrowser->SetSize(rect);
    }
    Refresh();
}

void CsWebView::OnSize(wxSizeEvent& event)
{
    event.Skip();
    LayoutBrowser();
}

void CsWebView::Copy()
{
    m_pBrowser->Copy();
}

void CsWebView::Cut()
{
    m_pBrowser->Cut();
}

void CsWebView::Paste()
{
    m_pBrowser->Paste();
}

void CsWebView::PrintDocument()
{
    m_pBrowser->PrintDocument();
}

void CsWebView::Find()
{
    m_pBrowser->Find();
}

void CsWebView::SelectAll()
{
    m_pBrowser->SelectAll();
}

void CsWebView::ClearSelection()
{
    m_pBrowser->ClearSelection();
}

int CsWebView::GetCreateStatus() const
{
    return m_pBrowser->GetCreateStatus();
}
