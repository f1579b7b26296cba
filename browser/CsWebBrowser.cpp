// SPDX-License-Identifier: MIT
// The browser window's life cycle: creation of the host window and the browser, the page events, callback
// delivery, focus and closing. Navigation and the page commands are in CsWebBrowserNavigation.cpp.
#include "browser/CsWebBrowser.h"

#include "browser/detail/CsWebBrowserInterfaces.h"

#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <cstdio>
#include <cstdlib>

// Hosts a web view inside a wx window. Creating the window binds its size and focus events and
// starts a chain of completions: first the environment, then the controller, then the view with
// its settings, handlers and size. The Created callback and any waiting address follow. Page
// events update the stored state and queue the owner's callbacks instead of calling them from
// inside the layer. CloseWebView undoes the chain, both before a new initialisation and in the
// destructor, so the interface slots and the handler tokens have to stay in step.
wxIMPLEMENT_DYNAMIC_CLASS(CsWebBrowser, wxWindow);

namespace
{
constexpr const char* HostWindowClass = "QvnEdgeBrowserHost";
// One hook for the whole process, shared by all browsers. While it is set, it receives the Created
// callback in place of the event queue and decides when to run it; an empty function restores the
// normal queueing.
std::function<void(CsWebBrowser::CallbackFunc)> g_createdHold;
} // namespace

void CsWebBrowser::SetCreatedHold(std::function<void(CallbackFunc created)> hold)
{
    g_createdHold = std::move(hold);
}

// Returns only for success codes, S_FALSE included; any failure ends the process through
// std::exit, so callers need no error path after it. For example, E_FAIL at check point 195
// prints: Failure at "webbrowser"(195) : 0x80004005.
void CsWebBrowserCheck(HRESULT result, int checkPoint)
{
    if (SUCCEEDED(result))
    {
        return;
    }
    CString where;
    where.Format("Failure at \"%s\"(%d)", "webbrowser", checkPoint);
    CString diagnostic;
    diagnostic.Format("%s : 0x%08X", where.GetString(), static_cast<unsigned>(result));
    // The process ends here; standard error is the one place that can still tell why.
    std::fprintf(stderr, "%s\n", diagnostic.GetString());
    std::exit(result);
}

CsWebBrowser::CsWebBrowser() : m_pInterfaces(std::make_unique<Interfaces>())
{
    m_callbacks.Get(Created);
    m_callbacks.Get(NavigationCompleted);
}

CsWebBrowser::~CsWebBrowser()
{
    // Queued callbacks go with the window's pending events; the handlers the layer holds are removed here. The
    // window part outlives this object's members, so its own events must not reach them any more.
    Unbind(wxEVT_SIZE, &CsWebBrowser::OnSize, this);
    Unbind(wxEVT_SET_FOCUS, &CsWebBrowser::OnSetFocus, this);
    CloseWebView();
    // From here on IsWebViewCreated answers false and CloseWebView returns at once, because both
    // test this pointer first.
    m_pInterfaces.reset();
}

LPCSTR CsWebBrowser::GetWindowClass()
{
    return HostWindowClass;
}

// Makes only the wx window, without a web view. A null class name falls back to GetWindowClass,
// and a null parent is refused before wx is asked to create anything.
BOOL CsWebBrowser::CreateHostWindow(LPCSTR className, LPCSTR windowName, long style, const wxRect& rect,
                                    wxWindow* parent, UINT id)
{
    const wxString name = wxString::FromUTF8(className ? className : GetWindowClass());
    if (!parent ||
        !wxWindow::Create(parent, static_cast<wxWindowID>(id), rect.GetPosition(), rect.GetSize(), style, name))
    {
        return FALSE;
    }
    if (windowName)
    {
        SetLabel(wxString::FromUTF8(windowName));
    }
    // Binding comes last, so size and focus events raised while the window is being created do not
    // reach the handlers, and a failed creation leaves nothing bound.
    BindEvents();
    return TRUE;
}

BOOL CsWebBrowser::CreateAsync(long style, const wxRect& rect, wxWindow* parent, UINT id, CallbackFunc onCreated)
{
    if (!CreateHostWindow(GetWindowClass(), nullptr, style, rect, parent, id))
    {
        return FALSE;
    }
    // The callback is stored before initialisation starts; otherwise a completion that arrives
    // early would find nothing to deliver.
    m_callbacks.Set(Created, std::move(onCreated));
    InitializeWebView();
    return TRUE;
}

// Unlike CreateAsync, this leaves the Created slot alone, so a callback registered beforehand is
// still delivered. The last parameter is ignored.
BOOL CsWebBrowser::Create(LPCSTR className, LPCSTR windowName, long style, const wxRect& rect, wxWindow* parent,
                          UINT id, void*)
{
    if (!CreateHostWindow(className ? className : GetWindowClass(), windowName, style, rect, parent, id))
    {
        return FALSE;
    }
    InitializeWebView();
    return TRUE;
}

void CsWebBrowser::BindEvents()
{
    Bind(wxEVT_SIZE, &CsWebBrowser::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &CsWebBrowser::OnSetFocus, this);
}

void CsWebBrowser::RegisterCallback(CallbackType type, CallbackFunc callback)
{
    // Tested before the move below, which leaves the callback in an unspecified state.
    const bool takesMessages = type == WebMessageReceived && callback;
    m_callbacks.Set(type, std::move(callback));
    // Without settings there is no view yet, and OnCreateWebViewControllerCompleted will look up
    // this registration itself. Registering an empty callback does not switch the channel off on a
    // live view.
    if (takesMessages && m_pInterfaces->settings)
    {
        m_pInterfaces->settings->PutIsWebMessageEnabled(TRUE);
    }
}

void CsWebBrowser::SetSilent(BOOL silent)
{
    m_bSilent = silent;
}

bool CsWebBrowser::IsWebViewCreated() const
{
    return m_pInterfaces && m_pInterfaces->webView != nullptr;
}

// Shows a modal box, so the caller waits until the user dismisses it; in silent mode nothing is
// shown. The code is appended in hexadecimal, as in "text (0x80004005)" for E_FAIL.
void CsWebBrowser::ShowFailure(LPCSTR text, HRESULT result) const
{
    if (m_bSilent)
    {
        return;
    }
    CString message;
    message.Format("%s (0x%08X)", text, static_cast<unsigned>(result));
    wxMessageBox(wxString::FromUTF8(message.GetString()), wxString::FromUTF8("Failure"), wxOK);
}

void CsWebBrowser::InitializeWebView()
{
    // Drops the view, handlers and environment of an earlier initialisation, so that the new chain
    // fills empty slots.
    CloseWebView();
    const std::u16string userDataFolder = CsToUtf16(GetUserDataFolder().GetString());

    // The layer may finish after this window is gone; the weak reference then drops the completion.
    wxWeakRef<CsWebBrowser> self(this);
    const HRESULT result =
        CsWebViewEnvironment::Create(u"", userDataFolder.c_str(),
                                     [self](HRESULT completion, const std::shared_ptr<CsWebViewEnvironment>& env)
                                     { return self ? self->OnCreateEnvironmentCompleted(completion, env) : S_OK; });
    m_eCreateStatus = CreateStatusOk;
    if (FAILED(result))
    {
        // A missing runtime gets its own status and message, apart from the other creation
        // failures.
        const bool noRuntime = result == HRESULT_RUNTIME_NOT_FOUND;
        m_eCreateStatus = noRuntime ? CreateStatusNoRuntime : CreateStatusFailed;
        ShowFailure(noRuntime ? "Cannot found the WebView2 component." : "Cannot create the webview environment.",
                    result);
    }
}

HRESULT CsWebBrowser::OnCreateEnvironmentCompleted(HRESULT result,
                                                   const std::shared_ptr<CsWebViewEnvironment>& environment)
{
    CsWebBrowserCheck(result, 195);
    if (!environment)
    {
        return E_FAIL;
    }
    // Kept in the slot so that the environment stays alive while the controller is being created,
    // after this completion has returned.
    m_pInterfaces->environment = environment;

    wxWeakRef<CsWebBrowser> self(this);
    CsWebBrowserCheck(environment->CreateCoreWebView2Controller(
                          this, [self](HRESULT completion, const std::shared_ptr<CsWebViewController>& controller)
                          { return self ? self->OnCreateWebViewControllerCompleted(completion, controller) : S_OK; }),
                      205);
    return S_OK;
}

HRESULT CsWebBrowser::OnCreateWebViewControllerCompleted(HRESULT result,
                                                         const std::shared_ptr<CsWebViewController>& controller)
{
    // Stricter than FAILED: a success code other than S_OK is refused too. On this path the
    // process goes on, but the Created callback is not delivered and no address is opened.
    if (result != S_OK)
    {
        ShowFailure("Cannot create webview environment.", result);
        return S_OK;
    }
    if (controller)
    {
        m_pInterfaces->controller = controller;
        std::shared_ptr<CsWebView> webView;
        CsWebBrowserCheck(controller->GetCoreWebView2(&webView), 221);
        if (!webView)
        {
            m_eCreateStatus = CreateStatusFailed;
            return E_FAIL;
        }
        // The slot has to be filled before RegisterEventHandlers and CloseWebView can work with
        // the view, as they reach it through m_pInterfaces.
        m_pInterfaces->webView = webView;
        CsWebBrowserCheck(webView->GetSettings(&m_pInterfaces->settings), 231);
        if (m_pInterfaces->settings)
        {
            m_pInterfaces->settings->PutAreDevToolsEnabled(FALSE);
            // Pages get the message channel only when this owner takes their messages (or, later, sends some): a
            // page script nobody listens to costs every page a script run at its start and delays its first paint.
            m_pInterfaces->settings->PutIsWebMessageEnabled(m_callbacks.Get(WebMessageReceived) ? TRUE : FALSE);
        }
        controller->PutAllowExternalDrop(m_bAllowExternalDrop);
        // Needs both the view and the controller slots, which it dereferences without a test.
        RegisterEventHandlers();
        ResizeToClientArea();
        if (m_onPageWindow && webView->GetWindow() != nullptr)
        {
            m_onPageWindow(webView->GetWindow());
        }
    }
    if (const CallbackFunc created = m_callbacks.Get(Created); created && g_createdHold)
    {
        g_createdHold(created);
    }
    else if (created)
    {
        // This only queues the callback, so the navigation below is requested before the callback
        // runs.
        RunAsync(created);
    }
    // The view is tested because an S_OK completion with a null controller also gets this far.
    if (!m_strPendingUrl.IsEmpty() && m_pInterfaces->webView)
    {
        NavigateTo(m_strPendingUrl);
    }
    return S_OK;
}

// The handlers capture a plain this, not a weak reference. Each token is therefore kept in a
// member, and CloseWebView must remove the handlers before this object goes away.
void CsWebBrowser::RegisterEventHandlers()
{
    CsWebView& webView = *m_pInterfaces->webView;
    CsWebBrowserCheck(webView.AddNavigationCompleted([this](CsWebView& sender, const CsNavigationCompletedArgs& args)
                                                     { return OnNavigationCompleted(sender, args); },
                                                     &m_tokenNavigationCompleted),
                      267);
    CsWebBrowserCheck(webView.AddNavigationStarting([this](CsWebView&, const CsNavigationStartingArgs& args)
                                                    { return OnNavigationStarting(args); },
                                                    &m_tokenNavigationStarting),
                      309);
    CsWebBrowserCheck(webView.AddDocumentTitleChanged([this](CsWebView& sender)
                                                      { return OnDocumentTitleChanged(sender); },
                                                      &m_tokenDocumentTitleChanged),
                      325);
    CsWebBrowserCheck(webView.AddWebMessageReceived([this](CsWebView&, const CsWebMessageReceivedArgs& args)
                                                    { return OnWebMessageReceived(args); },
                                                    &m_tokenWebMessageReceived),
                      344);
    CsWebBrowserCheck(webView.AddProcessFailed([this](CsWebView&) { return OnProcessFailed(); }, &m_tokenProcessFailed),
                      360);
    CsWebBrowserCheck(m_pInterfaces->controller->AddLostFocus([this](CsWebViewController&) { return OnLostFocus(); },
                                                              &m_tokenLostFocus),
                      368);
}

HRESULT CsWebBrowser::OnNavigationStarting(const CsNavigationStartingArgs& args)
{
    std::u16string uri;
    CsWebBrowserCheck(args.GetUri(&uri), 316);
    m_bNavigating = true;
    return S_OK;
}

HRESULT CsWebBrowser::OnNavigationCompleted(CsWebView& sender, const CsNavigationCompletedArgs& args)
{
    // Cleared for failed pages as well as successful ones, and before the callback is queued, so
    // the owner does not see the finished page as still loading.
    m_bNavigating = false;
    BOOL success = FALSE;
    CsWebBrowserCheck(args.GetIsSuccess(&success), 276);
    if (!success)
    {
        CsWebErrorStatus status = CsWebErrorStatus::Unknown;
        CsWebBrowserCheck(args.GetWebErrorStatus(&status), 281);
    }
    std::u16string source;
    sender.GetSource(&source);
    PostCallback(NavigationCompleted);
    return S_OK;
}

HRESULT CsWebBrowser::OnDocumentTitleChanged(CsWebView& sender)
{
    std::u16string title;
    CsWebBrowserCheck(sender.GetDocumentTitle(&title), 329);
    // Stored before posting because callbacks take no arguments. If the title changes twice before
    // the queue runs, both callbacks find the second title.
    m_strTitle = CString(title.c_str(), static_cast<int>(title.size()));
    PostCallback(DocumentTitleChanged);
    return S_OK;
}

HRESULT CsWebBrowser::OnWebMessageReceived(const CsWebMessageReceivedArgs& args)
{
    std::u16string json;
    const HRESULT result = args.GetWebMessageAsJson(&json);
    // This code has to be caught ahead of the check below, which would end the process over it;
    // such a message is dropped without a callback.
    if (result == E_INVALIDARG)
    {
        return S_OK;
    }
    CsWebBrowserCheck(result, 355);
    m_strWebMessage = CString(json.c_str(), static_cast<int>(json.size()));
    PostCallback(WebMessageReceived);
    return S_OK;
}

HRESULT CsWebBrowser::OnLostFocus()
{
    PostCallback(LostFocus);
    return S_OK;
}

HRESULT CsWebBrowser::OnProcessFailed()
{
    // The page on its way will not complete.
    m_bNavigating = false;
    PostCallback(ProcessFailed);
    return S_OK;
}

void CsWebBrowser::PostCallback(CallbackType type)
{
    // Takes a copy of the callback registered at this moment, so replacing the registration later
    // does not change a call already queued. With nothing registered, nothing is queued.
    if (const CallbackFunc callback = m_callbacks.Get(type))
    {
        RunAsync(callback);
    }
}

// Stands in for the private window message: the copy waits among this window's pending events, which wx discards
// with the window, so a callback queued for a destroyed browser never runs.
void CsWebBrowser::RunAsync(CallbackFunc callback)
{
    CallAfter([callback = std::move(callback)] { callback(); });
}

void CsWebBrowser::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    // Only a size of 0 by 0 is passed over; 0 by 300 still resizes the view.
    if (size.GetWidth() == 0 && size.GetHeight() == 0)
    {
        event.Skip();
        return;
    }
    ResizeToClientArea();
}

void CsWebBrowser::OnSetFocus(wxFocusEvent& event)
{
    // Lets wx carry out its own focus handling as well, whether or not there is a view to pass the
    // focus to.
    event.Skip();
    if (!IsWebViewCreated())
    {
        return;
    }
    // Hands the focus on to the first child window, so that keyboard input does not stop at the
    // host; with no children the host keeps it.
    if (wxWindow* child = GetChildren().empty() ? nullptr : GetChildren().front())
    {
        child->SetFocus();
    }
}

// Can be called at any stage and repeatedly, since empty slots are passed over. The order matters:
// handlers come off while the view still exists, then the controller is closed, then the
// references are released.
void CsWebBrowser::CloseWebView()
{
    if (!m_pInterfaces)
    {
        return;
    }
    Interfaces& slots = *m_pInterfaces;
    if (slots.webView)
    {
        slots.webView->RemoveNavigationCompleted(m_tokenNavigationCompleted);
        slots.webView->RemoveNavigationStarting(m_tokenNavigationStarting);
        slots.webView->RemoveDocumentTitleChanged(m_tokenDocumentTitleChanged);
        slots.webView->RemoveWebMessageReceived(m_tokenWebMessageReceived);
        slots.webView->RemoveProcessFailed(m_tokenProcessFailed);
        if (slots.controller)
        {
            // By now the view's handlers are gone, so page events raised by closing cannot reach
            // this object through them.
            slots.controller->Close();
        }
        slots.controller.reset();
        slots.webView.reset();
        slots.settings.reset();
    }
    // Outside the block above, because the environment arrives first and may be held while there
    // is no view yet.
    slots.environment.reset();
}
