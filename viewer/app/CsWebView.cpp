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
#include "viewer/toolkit/CsDPI.h"

#include <webkit2/webkit2.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace
{
CsWebView::PrintDialogAnswerer g_printDialogAnswerer;
std::atomic<int> g_lastPageMark(0);

// The query that carries a page's mark in its address.
constexpr const char* MarkQuery = "?reading=";

// How long a page sent to WebKit may take to begin to come (its document committed) before the pane says it has not
// come. Only the page's first part is needed for that, however long the page: on the test machine a working page
// process commits a 20,000-line invoice's page within 10 ms of its sending, and paints the 10,000-line invoice's 14 MB
// source page in place of its report, where it must first take the report down, 0.3 s after the click; thirty seconds
// stay far past what a machine many times slower and busy needs. A page process that does not answer (stopped, or
// hung) never commits the page, however long it is given; a page that has begun to come takes what its length asks.
constexpr int PageLimitSeconds = 30;
// The limit's tick: the limit is counted in ticks of a turning event loop.
constexpr int PageLimitTickMs = 1000;
int g_iPageLimitMs = 0;
int g_iPagesNotShown = 0;
CString g_strLastPageFailure;

int PageLimitMs()
{
    return g_iPageLimitMs > 0 ? g_iPageLimitMs : PageLimitSeconds * 1000;
}
} // namespace

void CsWebView::SetPageLimit(int milliseconds)
{
    g_iPageLimitMs = std::max(0, milliseconds);
}

int CsWebView::GetPagesNotShown()
{
    return g_iPagesNotShown;
}

CString CsWebView::GetLastPageFailure()
{
    return g_strLastPageFailure;
}

int CsWebView::NewPageMark()
{
    return ++g_lastPageMark;
}

int CsWebView::MarkOfAddress(const CString& url)
{
    const int at = url.Find(MarkQuery);
    if (at < 0)
    {
        return 0;
    }
    const CString digits = url.Mid(at + static_cast<int>(std::strlen(MarkQuery)));
    int mark = 0;
    for (int i = 0; i < digits.GetLength() && digits[i] >= '0' && digits[i] <= '9' && mark < 100000000; ++i)
    {
        mark = mark * 10 + (digits[i] - '0');
    }
    return mark;
}

void CsWebView::CoverPage()
{
    if (!m_bMarkPages || m_bCovered)
    {
        return;
    }
    m_bCovered = TRUE;
    if (m_bBrowserStarted)
    {
        m_pBrowser->Hide();
    }
}

void CsWebView::CallWhenPageShown(std::function<void(const CString& failure)> done)
{
    const int mark = m_iExpectedMark != 0 ? m_iExpectedMark : m_iPageMark;
    if (!m_bMarkPages || mark == 0 || !m_bBrowserStarted || GetCreateStatus() != 0)
    {
        if (done)
        {
            done(CString());
        }
        return;
    }
    m_onPageShown = std::move(done);
    m_iPageShownMark = mark;
}

int CsWebView::TakeNextPageMark()
{
    const int mark = m_iNextMark != 0 ? m_iNextMark : NewPageMark();
    m_iNextMark = 0;
    return mark;
}

void CsWebView::ExpectPage(int mark, bool shown)
{
    const int expected = m_iExpectedMark;
    m_iExpectedMark = mark;
    // A page expected now is the one waited for from here on; one no longer expected leaves a wait for the page sent.
    if (!m_onPageShown || (mark != 0 && m_iPageShownMark == mark) || (mark == 0 && m_iPageShownMark != expected))
    {
        return;
    }
    const std::function<void(const CString&)> done = std::move(m_onPageShown);
    m_onPageShown = nullptr;
    if (shown && mark == 0)
    {
        done(CString());
    }
}

void CsWebView::AskPageMark(PageStep step)
{
    wxWebView* page = PageWindow();
    auto* view = page != nullptr ? static_cast<WebKitWebView*>(page->GetNativeBackend()) : nullptr;
    if (view == nullptr)
    {
        return;
    }
    // The page's own address, as the page holds it: the view's address may already name a page sent after it.
    struct Ask
    {
        wxWeakRef<CsWebView> pane;
        PageStep step;
    };
    static const char script[] = "String(document.location.href)";
    webkit_web_view_evaluate_javascript(
        view, script, static_cast<gssize>(sizeof script - 1), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data)
        {
            const std::unique_ptr<Ask> ask(static_cast<Ask*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            g_clear_error(&error);
            CString address;
            if (value != nullptr)
            {
                char* text = jsc_value_to_string(value);
                address = text != nullptr ? text : "";
                g_free(text);
                g_object_unref(value);
            }
            if (CsWebView* pane = ask->pane.get(); pane != nullptr && !pane->IsBeingDeleted())
            {
                if (ask->step == PageStep::Committed)
                {
                    pane->MarkedPageCommitted(MarkOfAddress(address));
                }
                else
                {
                    pane->MarkedPageEnded(MarkOfAddress(address), ask->step == PageStep::Loaded);
                }
            }
        },
        new Ask{wxWeakRef<CsWebView>(this), step});
}

void CsWebView::MarkedPageEnded(int mark, bool loaded)
{
    // A page given up stays given up, should it come after all (a stopped page process let go on).
    if (mark == 0 || mark != m_iPageMark || !m_strPageFailure.IsEmpty())
    {
        return;
    }
    StopPageLimit();
    if (!loaded)
    {
        PageNotShown(LoadResString(ReaderText::PageLoadFailed));
        return;
    }
    if (m_bCovered || m_iUncoveredMark == mark)
    {
        UncoverPage();
        m_pBrowser->PageShown();
    }
    m_iUncoveredMark = 0;
    OnPageLoaded(m_strNavigated);
    if (m_onPageShown && m_iPageShownMark == mark)
    {
        const std::function<void(const CString&)> done = std::move(m_onPageShown);
        m_onPageShown = nullptr;
        done(CString());
    }
}

void CsWebView::MarkedPageCommitted(int mark)
{
    if (mark == 0 || mark != m_iPageMark || !m_strPageFailure.IsEmpty())
    {
        return;
    }
    // The page has begun to come: the rest of a long page takes what it takes.
    StopPageLimit();
    if (!m_bCovered)
    {
        return;
    }
    UncoverPage();
    m_iUncoveredMark = mark;
}

void CsWebView::StartPageLimit()
{
    StopPageLimit();
    if (m_iPageMark == 0 || !m_strPageFailure.IsEmpty())
    {
        return;
    }
    m_iPageLimitTicks = 0;
    m_pageLimit.Start(std::min(PageLimitTickMs, PageLimitMs()));
}

void CsWebView::StopPageLimit()
{
    m_pageLimit.Stop();
}

void CsWebView::OnPageLimitTick(wxTimerEvent&)
{
    ++m_iPageLimitTicks;
    if (m_iPageLimitTicks * m_pageLimit.GetInterval() < PageLimitMs())
    {
        return;
    }
    CString why;
    why.Format(LoadResString(ReaderText::PageLimitPassed).GetString(), (PageLimitMs() + 999) / 1000);
    PageNotShown(why);
}

void CsWebView::OnPageProcessEnded()
{
    if (CsOpenTrace::IsOn())
    {
        CString step;
        step.Format("pane %d page process ended", GetViewKind());
        CsOpenTrace::Mark(step.GetString());
    }
    // A blank page, or none, loses nothing; a page given up stays so until the next one is sent.
    if ((m_bMarkPages ? m_iPageMark == 0 : m_strNavigated.IsEmpty()) || !m_strPageFailure.IsEmpty())
    {
        return;
    }
    if (!m_bPageResent)
    {
        // Loading the page again starts a new page process.
        m_bPageResent = TRUE;
        SendToBrowser();
        return;
    }
    PageNotShown(LoadResString(ReaderText::PageProcessEnded));
}

void CsWebView::PageNotShown(const CString& why)
{
    StopPageLimit();
    m_strPageFailure = why;
    ++g_iPagesNotShown;
    g_strLastPageFailure = why;
    if (CsOpenTrace::IsOn())
    {
        CString step;
        step.Format("pane %d page not shown: %s", GetViewKind(), why.GetString());
        CsOpenTrace::Mark(step.GetString());
    }
    // Whatever the browser shows is not the page: the pane's words stand in its place, also in a pane whose pages carry
    // no mark (the next page sent shows it again).
    if (!m_bCovered)
    {
        m_bCovered = TRUE;
        if (m_bBrowserStarted)
        {
            m_pBrowser->Hide();
        }
    }
    m_iUncoveredMark = 0;
    if (m_pPageFailure == nullptr)
    {
        m_pPageFailure = new wxStaticText(this, wxID_ANY, wxString());
    }
    m_pPageFailure->Show();
    LayoutBrowser();
    FirstPageReached();
    OnPageNotShown(m_strNavigated, why);
    if (m_onPageShown)
    {
        const std::function<void(const CString&)> done = std::move(m_onPageShown);
        m_onPageShown = nullptr;
        done(why);
    }
}

CString CsWebView::GetPageFailureText() const
{
    if (m_strPageFailure.IsEmpty())
    {
        return CString();
    }
    return LoadResString(GetPageFailureHeading()) + "\n\n" + m_strPageFailure + "\n\n" +
           LoadResString(GetPageFailureRetry());
}

void CsWebView::LayoutPageFailure()
{
    if (m_pPageFailure == nullptr)
    {
        return;
    }
    const bool shown = !m_strPageFailure.IsEmpty();
    m_pPageFailure->Show(shown);
    if (!shown)
    {
        return;
    }
    const wxRect rect = GetBrowserRect().Deflate(CsDPI::ScaleX(12), CsDPI::ScaleY(12));
    m_pPageFailure->SetLabelText(wxString::FromUTF8(GetPageFailureText().GetString()));
    m_pPageFailure->Wrap(std::max(1, rect.width));
    m_pPageFailure->SetSize(rect.x, rect.y, rect.width, std::min(rect.height, m_pPageFailure->GetBestSize().y));
}

void CsWebView::UncoverPage()
{
    if (!m_bCovered)
    {
        return;
    }
    m_bCovered = FALSE;
    m_pBrowser->Show();
    LayoutBrowser();
}

CsWebView::CsWebView(wxWindow* parent, BOOL startBrowser) : CsReaderViewBase(parent)
{
    m_pageLimit.SetOwner(this);
    Bind(wxEVT_TIMER, &CsWebView::OnPageLimitTick, this, m_pageLimit.GetId());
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
    // The page's handlers are bound before the browser loads a page: the browser queues its Created callback and
    // loads the page kept for it at once, and a page that commits before the queued callback runs must still be
    // heard. The browser is this pane's child, and its callbacks go with it.
    m_pBrowser->SetPageWindowHandler([this](wxWindow* page) { BindPageEvents(page); });
    m_pBrowser->RegisterCallback(CsWebBrowser::ProcessFailed, [this]() { OnPageProcessEnded(); });
    m_pBrowser->CreateAsync(wxBORDER_NONE, GetBrowserRect(), this, 1, [this]() { OnBrowserCreated(); });
    if (m_bCovered)
    {
        m_pBrowser->Hide();
    }
    if (GetCreateStatus() != 0)
    {
        FirstPageReached();
    }
    if (!m_strNavigated.IsEmpty())
    {
        SendToBrowser();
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

wxWebView* CsWebView::PageWindow() const
{
    for (wxWindow* child : m_pBrowser->GetChildren())
    {
        if (auto* page = dynamic_cast<wxWebView*>(child))
        {
            return page;
        }
    }
    return nullptr;
}

void CsWebView::BindPageEvents(wxWindow* window)
{
    auto* page = dynamic_cast<wxWebView*>(window);
    if (page == nullptr)
    {
        return;
    }
    // Handlers bound later run first, so this one sees every navigation before the browser's own and can stop it
    // there.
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
                   // The event names the view's address, which may be that of a page sent after the one whose load
                   // ended: a pane that marks its pages asks the page itself.
                   if (m_bMarkPages)
                   {
                       AskPageMark(PageStep::Loaded);
                       return;
                   }
                   OnPageLoaded(PathOfPage(event));
               });
    page->Bind(wxEVT_WEBVIEW_ERROR, pageEnded);
    page->Bind(wxEVT_WEBVIEW_ERROR,
               [this](wxWebViewEvent& event)
               {
                   event.Skip();
                   // A failed load's event names the address that failed.
                   if (m_bMarkPages)
                   {
                       MarkedPageEnded(MarkOfAddress(CString(event.GetURL().utf8_str().data())), false);
                       return;
                   }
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
    page->Bind(wxEVT_WEBVIEW_NAVIGATED,
               [this](wxWebViewEvent& event)
               {
                   event.Skip();
                   if (CsOpenTrace::IsOn())
                   {
                       CString step;
                       step.Format("pane %d committed", GetViewKind());
                       CsOpenTrace::Mark(step.GetString());
                   }
                   if (m_bMarkPages && (m_bCovered || m_pageLimit.IsRunning()))
                   {
                       AskPageMark(PageStep::Committed);
                   }
               });
    m_pBrowser->DisablePopups();
    m_pBrowser->EnableDefaultContextMenu(FALSE);
    // The page kept for the browser is loaded right after this.
    StartPageLimit();
}

void CsWebView::OnBrowserCreated()
{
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
    // Each page of the pane's own files gets its mark; what waited for the page sent before does not wait for this one.
    const int mark = TakeNextPageMark();
    m_iPageMark = m_bMarkPages && !path.IsEmpty() && AddressOf(path) != path ? mark : 0;
    m_iExpectedMark = 0;
    // What waited for the page made for this mark waits for its load now.
    if (m_iPageMark == 0 || m_iPageShownMark != m_iPageMark)
    {
        m_onPageShown = nullptr;
    }
    m_bPageResent = FALSE;
    if (!m_strPageFailure.IsEmpty())
    {
        m_strPageFailure.Empty();
        LayoutPageFailure();
    }
    if (m_iPageMark == 0 && m_bCovered && !path.IsEmpty())
    {
        // A page without a mark is never reported: it is shown at once.
        m_bCovered = FALSE;
        if (m_bBrowserStarted)
        {
            m_pBrowser->Show();
        }
    }
    SendToBrowser();
}

void CsWebView::SendToBrowser()
{
    const CString path = m_strNavigated;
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
    CString address = path.IsEmpty() ? CString("about:blank") : AddressOf(path);
    if (m_iPageMark != 0)
    {
        CString query;
        query.Format("%s%d", MarkQuery, m_iPageMark);
        address += query;
    }
    m_pBrowser->Navigate(address, onLoaded);
    // Before the browser exists, the limit starts when it loads the page kept for it.
    if (m_pBrowser->IsWebViewCreated())
    {
        StartPageLimit();
        return;
    }
    StopPageLimit();
}

std::vector<wxWindow*> CsWebView::GetTabStops()
{
    // A page given up is hidden behind the pane's words.
    wxWindow* page = m_bBrowserStarted && m_strPageFailure.IsEmpty() ? PageWindow() : nullptr;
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
    add(m_pBrowser);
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
    LayoutPageFailure();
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
