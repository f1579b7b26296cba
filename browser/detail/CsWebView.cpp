// SPDX-License-Identifier: MIT
#include "browser/detail/CsWebView.h"

#include "browser/detail/CsWebMessageBridge.h"
#include "browser/detail/CsWebResourceRequest.h"
#include "browser/detail/CsWebViewSettings.h"

#include <Poco/JSON/Parser.h>
#include <webkit2/webkit2.h>

#include <algorithm>

namespace
{
// Drives one wxWebView and the WebKitGTK view inside it through calls that answer with HRESULT
// codes, and passes their events on to registered handlers. A navigation runs from OnNavigating,
// through OnError if it fails, to OnLoaded; the three share a pending count and a stored error,
// mapped here from wx's codes. Web messages leave through DeliverToPage and arrive through
// OnScriptMessage and ReceiveScriptMessage. The constructor ties all callbacks to this object, and
// Close must untie them before it destroys the window, after which null references keep later
// calls away from WebKit.
CsWebErrorStatus ToWebErrorStatus(int wxError)
{
    switch (wxError)
    {
    case wxWEBVIEW_NAV_ERR_CONNECTION:
        return CsWebErrorStatus::CannotConnect;
    case wxWEBVIEW_NAV_ERR_NOT_FOUND:
        return CsWebErrorStatus::ServerUnreachable;
    case wxWEBVIEW_NAV_ERR_USER_CANCELLED:
        return CsWebErrorStatus::OperationCanceled;
    case wxWEBVIEW_NAV_ERR_REQUEST:
        return CsWebErrorStatus::UnexpectedError;
    default:
        return CsWebErrorStatus::Unknown;
    }
}

} // namespace

CsWebView::CsWebView(wxWebView* view) : m_pView(view), m_pNative(static_cast<WebKitWebView*>(view->GetNativeBackend()))
{
    const wxRect rect = view->GetRect();
    // wxRect's right and bottom are the last pixels inside, while Layout takes right - left as the
    // width. A view at x = 10 that is 100 wide has GetRight() 109, so 110 is stored.
    m_bounds = {rect.GetLeft(), rect.GetTop(), rect.GetRight() + 1, rect.GetBottom() + 1};

    // wx's own script message handler publishes a global alias and converts only objects to JSON, so the
    // message channel is set up with WebKit directly.
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(m_pNative);
    AddPageScript();
    CsFindBar::AddMatchStyle(m_pNative);
    // The part after "::" limits the signal to messages posted under this handler name. It is
    // connected before the handler is registered, so no message can arrive with nobody listening.
    const std::string signal = std::string("script-message-received::") + CsWebMessageBridge::HandlerName;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(OnScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(manager, CsWebMessageBridge::HandlerName);

    // Connected after wx's own handler, which reports the failure; this one keeps WebKit from loading its error
    // page, a load of its own that would cancel a navigation the owner starts from the failure's callback.
    g_signal_connect(m_pNative, "load-failed", G_CALLBACK(OnLoadFailed), this);
    // As with the other signals, this object goes along as the user data: the static callbacks
    // cast it back, and Close disconnects by it.
    g_signal_connect(m_pNative, "script-dialog", G_CALLBACK(OnScriptDialog), this);
    g_signal_connect(m_pNative, "focus-out-event", G_CALLBACK(OnFocusOut), this);
    // A page process that ends mid-load ends the load with no event of its own: this is the only word of it.
    g_signal_connect(m_pNative, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
    BindEvents();
}

CsWebView::~CsWebView()
{
    // Does nothing if Close has already run. The kept drop formats are a reference of their own
    // that Close leaves alone, so they are released below.
    Close();
    if (m_pDropTargets != nullptr)
    {
        gtk_target_list_unref(static_cast<GtkTargetList*>(m_pDropTargets));
    }
}

void CsWebView::BindEvents()
{
    m_pView->Bind(wxEVT_WEBVIEW_NAVIGATING, &CsWebView::OnNavigating, this);
    m_pView->Bind(wxEVT_WEBVIEW_LOADED, &CsWebView::OnLoaded, this);
    m_pView->Bind(wxEVT_WEBVIEW_ERROR, &CsWebView::OnError, this);
    m_pView->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, &CsWebView::OnTitleChanged, this);
}

void CsWebView::Close()
{
    // Null after an earlier Close, and also when the parent has already destroyed the window,
    // since the reference is weak.
    if (!m_pView)
    {
        return;
    }
    // Needs m_pNative still set, because the content manager is fetched from it.
    RemovePageScript();
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(m_pNative);
    g_signal_handlers_disconnect_by_data(manager, this);
    webkit_user_content_manager_unregister_script_message_handler(manager, CsWebMessageBridge::HandlerName);
    g_signal_handlers_disconnect_by_data(m_pNative, this);
    // These must match BindEvents pair for pair; a binding left over would call into this object
    // after its end.
    m_pView->Unbind(wxEVT_WEBVIEW_NAVIGATING, &CsWebView::OnNavigating, this);
    m_pView->Unbind(wxEVT_WEBVIEW_LOADED, &CsWebView::OnLoaded, this);
    m_pView->Unbind(wxEVT_WEBVIEW_ERROR, &CsWebView::OnError, this);
    m_pView->Unbind(wxEVT_WEBVIEW_TITLE_CHANGED, &CsWebView::OnTitleChanged, this);
    m_navigationStarting.Clear();
    m_navigationCompleted.Clear();
    m_documentTitleChanged.Clear();
    m_webMessageReceived.Clear();
    m_processFailed.Clear();
    m_onLostFocus = nullptr;

    // The bar's callback holds a plain pointer to this object, so the bar must not stay behind.
    if (m_pFindBar)
    {
        m_pFindBar->Destroy();
    }
    // The members are cleared before Destroy, so a call that comes in while the window goes down
    // already finds the view closed.
    wxWebView* view = m_pView.get();
    m_pView = nullptr;
    m_pNative = nullptr;
    view->Destroy();
}

// A non-null m_pPageScript means the script is in the content manager. AddPageScript and
// RemovePageScript keep the two in step, so the script is not added twice.
void CsWebView::AddPageScript()
{
    if (m_pPageScript != nullptr)
    {
        return;
    }
    const std::string script = CsWebMessageBridge::GetPageScript();
    m_pPageScript = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(m_pNative), m_pPageScript);
}

void CsWebView::RemovePageScript()
{
    if (m_pPageScript == nullptr)
    {
        return;
    }
    webkit_user_content_manager_remove_script(webkit_web_view_get_user_content_manager(m_pNative), m_pPageScript);
    // Releases the reference that webkit_user_script_new returned; the manager's own went with the
    // removal.
    webkit_user_script_unref(m_pPageScript);
    m_pPageScript = nullptr;
}

void CsWebView::SetWebMessagesEnabled(bool enabled)
{
    // Stored even for a closed view. After switching off, the document shown keeps its webview
    // object, but DeliverToPage and ReceiveScriptMessage drop messages by this flag.
    m_bWebMessagesEnabled = enabled;
    if (!GetNative())
    {
        return;
    }
    if (!enabled)
    {
        RemovePageScript();
        return;
    }
    // Null here means the channel was off; enabling it a second time changes nothing.
    if (m_pPageScript == nullptr)
    {
        AddPageScript();
        // The document already shown gets its side too (the script leaves a document that has it alone), so that
        // a message sent right after enabling reaches it.
        const std::string script = CsWebMessageBridge::GetPageScript();
        webkit_web_view_evaluate_javascript(m_pNative, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }
}

// The plain WebKit pointer does not notice when the window is destroyed, so the weak wx reference
// decides whether it may still be used.
WebKitWebView* CsWebView::GetNative() const
{
    return m_pView ? m_pNative : nullptr;
}

HRESULT CsWebView::Navigate(LPCWSTR uri)
{
    if (!GetNative())
    {
        return HRESULT_INVALID_STATE;
    }
    if (!uri)
    {
        return E_INVALIDARG;
    }
    // An earlier POST may have left the flag set; without this, a navigation to about:blank would
    // be taken for its form page and raise no events.
    m_bPostFormLoading = false;
    m_pView->LoadURL(wxString::FromUTF8(CsToUtf8(uri)));
    return S_OK;
}

HRESULT CsWebView::NavigateWithWebResourceRequest(const std::shared_ptr<CsWebResourceRequest>& request)
{
    if (!GetNative())
    {
        return HRESULT_INVALID_STATE;
    }
    if (!request)
    {
        return E_INVALIDARG;
    }
    // The false makes the comparison ignore case, so "post" takes this path too.
    if (wxString::FromUTF8(request->GetMethod()).IsSameAs(wxS("POST"), false))
    {
        const std::string html = request->GetPostFormPage();
        // Set before the load, so that IsPostFormPage recognises the form page's events. With no
        // base address the page loads as about:blank; when it submits itself, OnNavigating sees
        // the real address, clears the flag and counts the caller's navigation.
        m_bPostFormLoading = true;
        webkit_web_view_load_html(m_pNative, html.c_str(), nullptr);
        return S_OK;
    }
    m_bPostFormLoading = false;
    WebKitURIRequest* uriRequest = webkit_uri_request_new(request->GetUri().c_str());
    // Null for an address that is not HTTP; the header fields are then left out. Appending keeps
    // repeated names, where replacing would leave just the last.
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(uriRequest))
    {
        for (const auto& [name, value] : request->GetHeaderFields())
        {
            soup_message_headers_append(headers, name.c_str(), value.c_str());
        }
    }
    webkit_web_view_load_request(m_pNative, uriRequest);
    // The load holds its own reference; this gives back the one from webkit_uri_request_new.
    g_object_unref(uriRequest);
    return S_OK;
}

HRESULT CsWebView::ExecuteScript(LPCWSTR script)
{
    if (!GetNative())
    {
        return HRESULT_INVALID_STATE;
    }
    if (!script)
    {
        return E_INVALIDARG;
    }
    // wxWebView's RunScriptAsync wraps the script in eval, which a page's Content-Security-Policy may forbid.
    const std::string utf8 = CsToUtf8(script);
    // Without a callback the outcome is discarded: S_OK says that the script was handed to WebKit,
    // not that it ran without an error.
    webkit_web_view_evaluate_javascript(m_pNative, utf8.c_str(), static_cast<gssize>(utf8.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return S_OK;
}

// On a closed view the answer is still written, as FALSE, along with the error code, so a caller
// that ignores the result reads a defined value. GetCanGoForward does the same.
HRESULT CsWebView::GetCanGoBack(BOOL* canGoBack) const
{
    if (!canGoBack)
    {
        return E_POINTER;
    }
    *canGoBack = m_pView && m_pView->CanGoBack() ? TRUE : FALSE;
    return m_pView ? S_OK : HRESULT_INVALID_STATE;
}

HRESULT CsWebView::GetCanGoForward(BOOL* canGoForward) const
{
    if (!canGoForward)
    {
        return E_POINTER;
    }
    *canGoForward = m_pView && m_pView->CanGoForward() ? TRUE : FALSE;
    return m_pView ? S_OK : HRESULT_INVALID_STATE;
}

HRESULT CsWebView::GoBack()
{
    if (!m_pView)
    {
        return HRESULT_INVALID_STATE;
    }
    m_pView->GoBack();
    return S_OK;
}

HRESULT CsWebView::GoForward()
{
    if (!m_pView)
    {
        return HRESULT_INVALID_STATE;
    }
    m_pView->GoForward();
    return S_OK;
}

HRESULT CsWebView::Reload()
{
    if (!m_pView)
    {
        return HRESULT_INVALID_STATE;
    }
    m_pView->Reload();
    return S_OK;
}

HRESULT CsWebView::Stop()
{
    if (!m_pView)
    {
        return HRESULT_INVALID_STATE;
    }
    m_pView->Stop();
    return S_OK;
}

// Unlike GetCanGoBack, this leaves the caller's string untouched on failure, as does
// GetDocumentTitle.
HRESULT CsWebView::GetSource(std::u16string* uri) const
{
    if (!uri)
    {
        return E_POINTER;
    }
    if (!m_pView)
    {
        return HRESULT_INVALID_STATE;
    }
    *uri = CsToUtf16(m_pView->GetCurrentURL().utf8_str());
    return S_OK;
}

HRESULT CsWebView::GetDocumentTitle(std::u16string* title) const
{
    if (!title)
    {
        return E_POINTER;
    }
    if (!m_pView)
    {
        return HRESULT_INVALID_STATE;
    }
    *title = CsToUtf16(m_pView->GetCurrentTitle().utf8_str());
    return S_OK;
}

HRESULT CsWebView::PostWebMessageAsString(LPCWSTR text)
{
    if (!text)
    {
        return E_INVALIDARG;
    }
    return DeliverToPage(CsToUtf8(text), false);
}

HRESULT CsWebView::PostWebMessageAsJson(LPCWSTR json)
{
    if (!json)
    {
        return E_INVALIDARG;
    }
    const std::string utf8 = CsToUtf8(json);
    try
    {
        // Parsed just to find out whether the text is JSON: the result is thrown away and the page
        // gets the text as the caller wrote it. Without this, a bad text would fail in the page's
        // JSON.parse, where the caller hears nothing of it.
        Poco::JSON::Parser().parse(utf8);
    }
    catch (const Poco::Exception&)
    {
        return E_INVALIDARG;
    }
    return DeliverToPage(utf8, true);
}

HRESULT CsWebView::DeliverToPage(const std::string& utf8, bool isJson)
{
    if (!GetNative())
    {
        return HRESULT_INVALID_STATE;
    }
    if (!m_bWebMessagesEnabled)
    {
        // S_FALSE is a success code, so a caller testing with SUCCEEDED sees no error for a
        // dropped message; one that cares must compare with S_OK.
        return S_FALSE;
    }
    const std::string script = CsWebMessageBridge::GetDeliveryScript(utf8, isJson);
    webkit_web_view_evaluate_javascript(m_pNative, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return S_OK;
}

HRESULT CsWebView::GetSettings(std::shared_ptr<CsWebViewSettings>* settings)
{
    if (!settings)
    {
        return E_POINTER;
    }
    if (!m_pView)
    {
        return HRESULT_INVALID_STATE;
    }
    // Made at the first request and then shared by later ones. The settings get a weak reference,
    // since a strong one would form a cycle with m_pSettings and keep both alive. This needs the
    // view itself to be held by a shared_ptr.
    if (!m_pSettings)
    {
        m_pSettings = std::make_shared<CsWebViewSettings>(weak_from_this());
    }
    *settings = m_pSettings;
    return S_OK;
}

// This and the following Add and Remove pairs go straight to the event's own list, without asking
// whether the view is closed. A token belongs to the list that issued it and must go back to the
// Remove of the same event.
HRESULT CsWebView::AddNavigationStarting(CsNavigationStartingHandler handler, EventRegistrationToken* token)
{
    return m_navigationStarting.Add(std::move(handler), token);
}

HRESULT CsWebView::RemoveNavigationStarting(EventRegistrationToken token)
{
    return m_navigationStarting.Remove(token);
}

HRESULT CsWebView::AddNavigationCompleted(CsNavigationCompletedHandler handler, EventRegistrationToken* token)
{
    return m_navigationCompleted.Add(std::move(handler), token);
}

HRESULT CsWebView::RemoveNavigationCompleted(EventRegistrationToken token)
{
    return m_navigationCompleted.Remove(token);
}

HRESULT CsWebView::AddDocumentTitleChanged(CsDocumentTitleChangedHandler handler, EventRegistrationToken* token)
{
    return m_documentTitleChanged.Add(std::move(handler), token);
}

HRESULT CsWebView::RemoveDocumentTitleChanged(EventRegistrationToken token)
{
    return m_documentTitleChanged.Remove(token);
}

HRESULT CsWebView::AddWebMessageReceived(CsWebMessageReceivedHandler handler, EventRegistrationToken* token)
{
    return m_webMessageReceived.Add(std::move(handler), token);
}

HRESULT CsWebView::RemoveWebMessageReceived(EventRegistrationToken token)
{
    return m_webMessageReceived.Remove(token);
}

HRESULT CsWebView::AddProcessFailed(CsProcessFailedHandler handler, EventRegistrationToken* token)
{
    return m_processFailed.Add(std::move(handler), token);
}

HRESULT CsWebView::RemoveProcessFailed(EventRegistrationToken token)
{
    return m_processFailed.Remove(token);
}

HRESULT CsWebView::OpenFindBar()
{
    if (!GetNative())
    {
        return HRESULT_INVALID_STATE;
    }
    if (!m_pFindBar)
    {
        // Made at first use, with the page's parent as its own, so that Layout can place both in
        // the same coordinates. If the bar window is destroyed, the weak reference turns null and
        // the next call makes a new one.
        m_pFindBar = new CsFindBar(m_pView->GetParent(), m_pNative, [this] { Layout(); });
    }
    m_pFindBar->Open();
    return S_OK;
}

void CsWebView::SearchShownPage()
{
    if (m_pFindBar)
    {
        m_pFindBar->SearchShownPage();
    }
}

void CsWebView::SetBounds(const CsBounds& bounds)
{
    m_bounds = bounds;
    Layout();
}

// The find bar takes a strip at the bottom of the bounds while it is open; the page gets the rest. A closing bar keeps
// its place above the page until the page has painted the strip.
void CsWebView::Layout()
{
    if (!m_pView)
    {
        return;
    }
    // Bounds whose right or bottom lies before left or top count as empty instead of giving a
    // negative size.
    const int width = std::max(0, static_cast<int>(m_bounds.right - m_bounds.left));
    int height = std::max(0, static_cast<int>(m_bounds.bottom - m_bounds.top));
    if (m_pFindBar && m_pFindBar->IsOpen())
    {
        // With bounds 600 high and a bar that wants 40, the page gets 560 and the bar starts 560
        // below the top. With only 20 available, the bar takes all 20 and the page gets none.
        const int barHeight = std::min(height, m_pFindBar->GetBestSize().GetHeight());
        height -= barHeight;
        m_pFindBar->SetSize(m_bounds.left, m_bounds.top + height, width, barHeight);
    }
    m_pView->SetSize(m_bounds.left, m_bounds.top, width, height);
}

void CsWebView::SetDevToolsEnabled(bool enabled)
{
    if (m_pView)
    {
        m_pView->EnableAccessToDevTools(enabled);
    }
}

void CsWebView::SetContextMenusEnabled(bool enabled)
{
    if (m_pView)
    {
        m_pView->EnableContextMenu(enabled);
    }
}

// The address alone is not enough, since a caller may navigate to about:blank as well; the flag
// tells the two apart.
bool CsWebView::IsPostFormPage(const wxString& url) const
{
    return m_bPostFormLoading && url == wxS("about:blank");
}

void CsWebView::OnNavigating(wxWebViewEvent& event)
{
    if (IsPostFormPage(event.GetURL()))
    {
        return;
    }
    // The first address other than the form page's ends the form stage of a POST.
    m_bPostFormLoading = false;
    // The count goes up and the last load's error is wiped before the handlers run, so anything
    // they start finds the state of the new navigation.
    ++m_nNavigationsPending;
    m_bLoadFailed = false;
    m_eLoadError = CsWebErrorStatus::Unknown;
    const CsNavigationStartingArgs args(CsToUtf16(event.GetURL().utf8_str()));
    m_navigationStarting.Raise(*this, args);
}

void CsWebView::OnError(wxWebViewEvent& event)
{
    // With nothing pending, the error belongs to a load that was not announced to the handlers.
    if (IsPostFormPage(event.GetURL()) || m_nNavigationsPending == 0)
    {
        return;
    }
    // WebKit ends every failed load with its usual end of load; the completion is raised there.
    m_bLoadFailed = true;
    // Kept until OnLoaded. A refused connection is stored as CannotConnect, and the end of load
    // then raises one completion with success false and that status.
    m_eLoadError = ToWebErrorStatus(event.GetInt());
}

void CsWebView::OnLoaded(wxWebViewEvent& event)
{
    // WebKit shows a failed load's error page as a load of its own that no navigation started; the navigation has
    // completed already.
    if (IsPostFormPage(event.GetURL()) || m_nNavigationsPending == 0)
    {
        return;
    }
    --m_nNavigationsPending;
    // The outcome is copied and the fields are reset before the handlers run, so a navigation
    // started from a handler does not inherit this failure.
    const CsNavigationCompletedArgs args(!m_bLoadFailed, m_eLoadError);
    m_bLoadFailed = false;
    m_eLoadError = CsWebErrorStatus::Unknown;
    m_navigationCompleted.Raise(*this, args);
}

void CsWebView::OnTitleChanged(wxWebViewEvent&)
{
    m_documentTitleChanged.Raise(*this);
}

void CsWebView::ReceiveScriptMessage(const std::string& posted)
{
    // A document loaded while the channel was on can still post after it is switched off; such
    // messages end here.
    if (!m_bWebMessagesEnabled)
    {
        return;
    }
    const auto json = CsWebMessageBridge::DecodePosted(posted);
    // A value without a JSON form still raises the event, with false and an empty text. The posted
    // text "j[1,2]" arrives as true and [1,2].
    const CsWebMessageReceivedArgs args(json.has_value(), json ? CsToUtf16(json->c_str()) : std::u16string());
    m_webMessageReceived.Raise(*this, args);
}

void CsWebView::OnScriptMessage(void*, void* result, void* self)
{
    // The value belongs to the result and is not released here.
    JSCValue* value = webkit_javascript_result_get_js_value(static_cast<WebKitJavascriptResult*>(result));
    // The page script posts strings only, so another type did not come from its postMessage and is
    // dropped.
    if (!jsc_value_is_string(value))
    {
        return;
    }
    // This string is a fresh allocation, so it is copied and then freed with g_free.
    gchar* text = jsc_value_to_string(value);
    const std::string posted(text ? text : "");
    g_free(text);
    static_cast<CsWebView*>(self)->ReceiveScriptMessage(posted);
}

int CsWebView::OnLoadFailed(void*, int, void*, void*, void*)
{
    return TRUE;
}

int CsWebView::OnScriptDialog(void*, void*, void* self)
{
    // TRUE closes the dialog at once with its default answer.
    return static_cast<CsWebView*>(self)->m_bScriptDialogsEnabled ? FALSE : TRUE;
}

void CsWebView::SetAllowExternalDrop(bool allow)
{
    // An unchanged value must stop here: a second switch-off would find no target list on the
    // widget and overwrite the kept formats with null. On a closed view just the flag is stored.
    if (allow == m_bAllowExternalDrop || m_pNative == nullptr)
    {
        m_bAllowExternalDrop = allow;
        return;
    }
    m_bAllowExternalDrop = allow;
    GtkWidget* widget = GTK_WIDGET(m_pNative);
    if (!allow)
    {
        GtkTargetList* targets = gtk_drag_dest_get_target_list(widget);
        // Unsetting the drop target makes the widget give up its list, so a reference is taken
        // first; switching drops on again needs these formats.
        m_pDropTargets = targets != nullptr ? gtk_target_list_ref(targets) : nullptr;
        gtk_drag_dest_unset(widget);
        return;
    }
    // WebKit's own registration: no default handling, its formats, every action.
    gtk_drag_dest_set(widget, static_cast<GtkDestDefaults>(0), nullptr, 0,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK |
                                                 GDK_ACTION_PRIVATE));
    if (m_pDropTargets != nullptr)
    {
        gtk_drag_dest_set_target_list(widget, static_cast<GtkTargetList*>(m_pDropTargets));
        // The widget now holds its own reference, so the kept one is released. The null below
        // stops the destructor from releasing it again.
        gtk_target_list_unref(static_cast<GtkTargetList*>(m_pDropTargets));
        m_pDropTargets = nullptr;
    }
}

void CsWebView::OnProcessTerminated(void*, int, void* self)
{
    auto* view = static_cast<CsWebView*>(self);
    // No load of the page that was on its way completes any more; the next one starts a new process.
    view->m_nNavigationsPending = 0;
    // With the count at zero, an end of load that still comes in is ignored by OnLoaded, so a
    // navigation cut off this way gets the process event and no completion.
    view->m_bLoadFailed = false;
    view->m_processFailed.Raise(*view);
}

int CsWebView::OnFocusOut(void*, void*, void* self)
{
    auto* view = static_cast<CsWebView*>(self);
    if (view->m_onLostFocus)
    {
        view->m_onLostFocus();
    }
    // FALSE lets the event go on to WebKit's own handling, which must also learn that the focus
    // has left.
    return FALSE;
}
