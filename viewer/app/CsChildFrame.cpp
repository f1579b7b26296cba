// SPDX-License-Identifier: MIT
#include "viewer/app/CsChildFrame.h"

#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsImageView.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/CsUnsupportedSupplementView.h"
#include "viewer/app/CsWallpaperView.h"
#include "viewer/app/CsWebView.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderResources.h"

#include <wx/sizer.h>

CsSplitterWnd::CsSplitterWnd(wxWindow* parent)
    : wxSplitterWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH)
{
    SetMinimumPaneSize(0);
    // The document row takes what the window gains or loses; the status row keeps its share through
    // SetStatusRowPercent.
    SetSashGravity(1.0);
}

CsChildFrame::CsChildFrame(wxWindow* parent) : wxPanel(parent)
{
    SetSizer(new wxBoxSizer(wxVERTICAL));
    Bind(wxEVT_SIZE, &CsChildFrame::OnSize, this);
}

CsReaderViewBase* CsChildFrame::CreateViewForKind(int kind, wxWindow* parent)
{
    switch (kind)
    {
    case CsViewKind::Base:
        return new CsReaderViewBase(parent);
    case CsViewKind::Web:
        return new CsWebView(parent);
    case CsViewKind::Image:
        return new CsImageView(parent);
    case CsViewKind::Invoice:
        return new CsISDOCView(parent);
    case CsViewKind::Unsupported:
        return new CsUnsupportedSupplementView(parent);
    case CsViewKind::Status:
        return new CsStatusView(parent);
    case CsViewKind::Wallpaper:
        return new CsWallpaperView(parent);
    default:
        return nullptr;
    }
}

BOOL CsChildFrame::CreateSplitter()
{
    if (m_pSplitter == nullptr)
    {
        m_pSplitter = new CsSplitterWnd(this);
        GetSizer()->Add(m_pSplitter, 1, wxEXPAND);
    }
    m_bSplitterCreated = TRUE;
    return TRUE;
}

BOOL CsChildFrame::OnCreateClient()
{
    if (!CreateSplitter())
    {
        return FALSE;
    }
    CsReaderViewBase* top = CreateViewForKind(CsViewKind::Wallpaper, m_pSplitter);
    // The status row's browser is started by the application (after the invoice page being opened has loaded, which
    // it would slow), or by the row itself a little later.
    auto* bottom = new CsStatusView(m_pSplitter, FALSE);
    m_pDocumentPane = top;
    m_pStatusPane = bottom;
    m_pSplitter->SplitHorizontally(top, bottom);
    top->InitPane();
    bottom->InitPane();
    Layout();
    SetStatusRowPercent(15);
    return TRUE;
}

BOOL CsChildFrame::ReplaceView(int kind, int row)
{
    if ((m_pSplitter == nullptr || !m_bSplitterCreated) && !CreateSplitter())
    {
        return FALSE;
    }
    CsReaderViewBase* pane = CreateViewForKind(kind, m_pSplitter);
    if (pane == nullptr)
    {
        return FALSE;
    }
    wxWindow* old = row == 0 ? m_pSplitter->GetWindow1() : m_pSplitter->GetWindow2();
    // The keyboard's focus in the pane that goes (the page of a document closed) would go with it to no window: the
    // pane put in its place takes it, and shows it.
    const bool focused = old != nullptr && CsReaderViewBase::HasFocusWithin(old);
    if (old != nullptr)
    {
        m_pSplitter->ReplaceWindow(old, pane);
        if (old == m_pISDOCPane)
        {
            m_pISDOCPane = nullptr;
        }
        old->Destroy();
    }
    if (auto* invoice = dynamic_cast<CsISDOCView*>(pane))
    {
        m_pISDOCPane = invoice;
        const int status = invoice->GetCreateStatus();
        if (status != 0 && GetReaderApp() != nullptr)
        {
            GetReaderApp()->ShowMessage(
                LoadResString(status == 1 ? ReaderText::BrowserMissing : ReaderText::BrowserFailed));
        }
    }
    if (auto* statusPane = dynamic_cast<CsStatusView*>(pane))
    {
        m_pStatusPane = statusPane;
    }
    pane->InitPane();
    if (row == 0)
    {
        m_pDocumentPane = pane;
    }
    if (focused)
    {
        pane->SetFocus();
    }
    return TRUE;
}

BOOL CsChildFrame::SwitchView(int kind)
{
    if (m_pDocumentPane != nullptr && m_pDocumentPane->GetViewKind() == kind)
    {
        return FALSE;
    }
    if (!ReplaceView(kind, 0))
    {
        return FALSE;
    }
    SetStatusRowPercent(15);
    return TRUE;
}

void CsChildFrame::SetStatusRowPercent(int percent)
{
    if (m_pSplitter == nullptr || !m_bSplitterCreated || !m_pSplitter->IsSplit())
    {
        return;
    }
    const int height = GetClientSize().y;
    // Whole hundredths first: a window 750 high gets a status row of 105, not 112.
    const int status = percent * (height / 100);
    m_pSplitter->SetSashPosition(std::max(0, height - status), true);
}

void CsChildFrame::OnSize(wxSizeEvent& event)
{
    event.Skip();
    Layout();
    SetStatusRowPercent(15);
}
