// SPDX-License-Identifier: MIT
#include "viewer/app/CsWebView.h"

#include "browser/CsWebBrowser.h"
#include "common/CsFileUtils.h"
#include "common/CsText.h"
#include "viewer/app/CsModalEnder.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsPageScheme.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/app/ReaderResources.h"

#include <webkit2/webkit2.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/webview.h>

namespace
{
CsWebView::PrintDialogAnswerer g_printDialogAnswerer;
} // namespace

CsWebView::CsWebView(wxWindow* parent, BOOL startBrowser) : CsReaderViewBase(parent)
{
    m_pBrowser = new CsWebBrowser();
    m_pBrowser->SetSilent(TRUE);
    if (startBrowser)
    {
        StartBrowser();
    }
    Bind(wxEVT_SIZE, &CsWebView::OnSize, this);
}

CsWebView::~CsWebView()
{
    // A printing that outlives the pane leaves no busy cursor behind.
    while (m_iPrinting > 0)
    {
        EndPrinting();
    }
    // A started browser is a child window and goes with this one; an unstarted one is a plain object.
    if (!m_bBrowserStarted)
    {
        delete m_pBrowser;
    }
}

void CsWebView::StartBrowser()
{
    if (m_bBrowserStarted)
    {
        return;
    }
    m_bBrowserStarted = TRUE;
    m_pBrowser->CreateAsync(wxBORDER_NONE, GetBrowserRect(), this, 1, [this]() { OnBrowserCreated(); });
    if (GetCreateStatus() != 0)
    {
        FirstPageReached();
    }
    if (!m_strNavigated.IsEmpty())
    {
        NavigateTo(m_strNavigated);
    }
}

void CsWebView::CallOnFirstPage(std::function<void()> done)
{
    m_onFirstPage = std::move(done);
    if (m_bBrowserStarted && GetCreateStatus() != 0)
    {
        FirstPageReached();
    }
}

void CsWebView::FirstPageReached()
{
    if (m_onFirstPage)
    {
        const std::function<void()> done = std::move(m_onFirstPage);
        m_onFirstPage = nullptr;
        done();
    }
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
    CString path = CsPageScheme::PathOfUrl(url);
    if (path.IsEmpty())
    {
        path = CsFileUtils::PathFromUrl(url);
    }
    return CsTempFolder::Holds(path);
}

void CsWebView::OnBrowserCreated()
{
    // The browser's page window is its first child. Handlers bound later run first, so this one sees every
    // navigation before the browser's own and can stop it there.
    for (wxWindow* child : m_pBrowser->GetChildren())
    {
        if (auto* page = dynamic_cast<wxWebView*>(child))
        {
            page->Bind(wxEVT_WEBVIEW_NAVIGATING, &CsWebView::OnNavigating, this);
            page->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& event) { event.Veto(); });
            const auto pageEnded = [this](wxWebViewEvent& event)
            {
                event.Skip();
                FirstPageReached();
            };
            page->Bind(wxEVT_WEBVIEW_LOADED, pageEnded);
            page->Bind(wxEVT_WEBVIEW_LOADED,
                       [this](wxWebViewEvent& event)
                       {
                           event.Skip();
                           OnPageLoaded(PathOfPage(event));
                       });
            page->Bind(wxEVT_WEBVIEW_ERROR, pageEnded);
            page->Bind(wxEVT_WEBVIEW_ERROR,
                       [this](wxWebViewEvent& event)
                       {
                           event.Skip();
                           OnPageFailed(PathOfPage(event));
                       });
            // The frame around the page shows whether it has the focus.
            RepaintOnFocusChange(page);
            // Printing is WebKit's own, from its print dialog on; the pane only learns when it ends.
            if (auto* view = static_cast<WebKitWebView*>(page->GetNativeBackend()))
            {
                g_signal_connect(view, "print",
                                 G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation, gpointer pane)
                                            {
                                                static_cast<CsWebView*>(pane)->OnPrintRequested(operation);
                                                return TRUE;
                                            }),
                                 this);
            }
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

CString CsWebView::PathOfPage(const wxWebViewEvent& event)
{
    const CString url(event.GetURL().utf8_str().data());
    CString path = CsPageScheme::PathOfUrl(url);
    if (path.IsEmpty() && url.Left(5) == "file:")
    {
        path = CsFileUtils::PathFromUrl(url);
    }
    return path;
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
    if (!m_bBrowserStarted)
    {
        return;
    }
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
    m_pBrowser->Navigate(path.IsEmpty() ? CString("about:blank") : AddressOf(path), onLoaded);
}

std::vector<wxWindow*> CsWebView::GetTabStops()
{
    CsWebBrowser* browser = GetBrowser();
    wxWindow* page = nullptr;
    if (browser != nullptr)
    {
        for (wxWindow* child : browser->GetChildren())
        {
            if (dynamic_cast<wxWebView*>(child) != nullptr)
            {
                page = child;
                break;
            }
        }
    }
    if (page == nullptr)
    {
        return CsReaderViewBase::GetTabStops();
    }
    std::vector<wxWindow*> stops{page};
    const std::function<void(wxWindow*)> add = [&](wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren())
        {
            if (child == page || !child->IsShown())
            {
                continue;
            }
            if (!child->GetChildren().empty())
            {
                add(child);
            }
            else if (child->IsEnabled() && child->AcceptsFocus())
            {
                stops.push_back(child);
            }
        }
    };
    add(browser);
    return stops;
}

wxRect CsWebView::GetBrowserRect() const
{
    return GetContentRect().Deflate(FocusFrameWidth());
}

wxRect CsWebView::GetFocusFrameRect() const
{
    return m_bBrowserStarted ? GetBrowserRect().Inflate(FocusFrameWidth()) : wxRect();
}

void CsWebView::LayoutBrowser()
{
    if (m_bBrowserStarted)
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
    if (m_bBrowserStarted)
    {
        m_pBrowser->Copy();
    }
}

void CsWebView::Cut()
{
    if (m_bBrowserStarted)
    {
        m_pBrowser->Cut();
    }
}

void CsWebView::Paste()
{
    if (m_bBrowserStarted)
    {
        m_pBrowser->Paste();
    }
}

void CsWebView::PrintDocument()
{
    if (m_bBrowserStarted)
    {
        m_pBrowser->PrintDocument();
    }
}

void CsWebView::SetPrintDialogAnswerer(PrintDialogAnswerer answerer)
{
    g_printDialogAnswerer = std::move(answerer);
}

void CsWebView::OnPrintRequested(void* operation)
{
    auto* print = static_cast<WebKitPrintOperation*>(operation);
    // The long invoice prints for many seconds after the dialog's OK, while the window would show no sign of it: the
    // pane is busy until the operation has finished, a failed one included (its end follows its failure).
    // The pane may go meanwhile (a document closed): the end reaches it only while it lives.
    g_signal_connect_data(
        print, "finished",
        G_CALLBACK(+[](WebKitPrintOperation*, gpointer pane)
                   {
                       if (auto* view = static_cast<wxWeakRef<CsWebView>*>(pane)->get())
                       {
                           view->EndPrinting();
                       }
                   }),
        new wxWeakRef<CsWebView>(this),
        +[](gpointer pane, GClosure*) { delete static_cast<wxWeakRef<CsWebView>*>(pane); }, GConnectFlags(0));
    // Counted before the dialog: a printing that ends at once ends after it has begun.
    ++m_iPrinting;
    wxBeginBusyCursor();
    BOOL printing = FALSE;
    // The dialog runs a loop of GTK's own, in which anything may happen to the pane, its document closed or the
    // program ended: the end on a signal waits for the loop, and what comes after it is done only for a pane that
    // still lives (its destructor has ended the printing).
    const wxWeakRef<CsWebView> self(this);
    {
        const CsModalEnder::ForeignLoop loop;
        if (g_printDialogAnswerer)
        {
            printing = g_printDialogAnswerer(print);
        }
        else
        {
            wxWindow* owner = wxGetTopLevelParent(this);
            GtkWidget* top = owner != nullptr ? static_cast<GtkWidget*>(owner->GetHandle()) : nullptr;
            printing = webkit_print_operation_run_dialog(print, top != nullptr && GTK_IS_WINDOW(top)
                                                                    ? GTK_WINDOW(top)
                                                                    : nullptr) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT
                           ? TRUE
                           : FALSE;
        }
    }
    if (self.get() == nullptr)
    {
        return;
    }
    if (!printing)
    {
        EndPrinting();
        return;
    }
    if (m_iPrinting > 0 && GetReaderApp() != nullptr)
    {
        GetReaderApp()->ShowWorkLine(ReaderText::PrintingPage, FALSE);
    }
}

void CsWebView::EndPrinting()
{
    if (m_iPrinting == 0)
    {
        return;
    }
    --m_iPrinting;
    wxEndBusyCursor();
    if (m_iPrinting == 0 && GetReaderApp() != nullptr)
    {
        GetReaderApp()->EndWorkLine(ReaderText::PrintingPage);
    }
}

void CsWebView::Find()
{
    if (m_bBrowserStarted)
    {
        m_pBrowser->Find();
    }
}

void CsWebView::SelectAll()
{
    if (m_bBrowserStarted)
    {
        m_pBrowser->SelectAll();
    }
}

void CsWebView::ClearSelection()
{
    if (m_bBrowserStarted)
    {
        m_pBrowser->ClearSelection();
    }
}

int CsWebView::GetCreateStatus() const
{
    return m_bBrowserStarted ? m_pBrowser->GetCreateStatus() : 0;
}
