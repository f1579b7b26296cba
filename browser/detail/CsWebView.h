// SPDX-License-Identifier: MIT
#pragma once

#include "browser/detail/CsEventList.h"
#include "browser/detail/CsFindBar.h"
#include "browser/detail/CsWebViewTypes.h"

#include <wx/weakref.h>
#include <wx/webview.h>

#include <memory>
#include <string>

class CsWebResourceRequest;
class CsWebViewSettings;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserScript WebKitUserScript;

// The web view of the stand-in layer: navigation, scripts, history, web messages and the four page events over one
// wxWebView (WebKitGTK), plus the find bar WebKit lacks. The wx window belongs to its parent; Close() destroys it,
// after which every call answers HRESULT_INVALID_STATE.
class CsWebView : public std::enable_shared_from_this<CsWebView>
{
public:
    // The view must have finished its first (blank) page, so that no event of that load reaches the handlers.
    explicit CsWebView(wxWebView* view);
    ~CsWebView();
    CsWebView(const CsWebView&) = delete;
    CsWebView& operator=(const CsWebView&) = delete;

    HRESULT Navigate(LPCWSTR uri);
    HRESULT NavigateWithWebResourceRequest(const std::shared_ptr<CsWebResourceRequest>& request);
    // Runs the script in the current top-level document; its result is not awaited.
    HRESULT ExecuteScript(LPCWSTR script);
    HRESULT GetCanGoBack(BOOL* canGoBack) const;
    HRESULT GetCanGoForward(BOOL* canGoForward) const;
    HRESULT GoBack();
    HRESULT GoForward();
    HRESULT Reload();
    HRESULT Stop();
    HRESULT GetSource(std::u16string* uri) const;
    HRESULT GetDocumentTitle(std::u16string* title) const;
    // Dropped while web messages are disabled in the settings.
    HRESULT PostWebMessageAsString(LPCWSTR text);
    // E_INVALIDARG for a text that is not JSON.
    HRESULT PostWebMessageAsJson(LPCWSTR json);
    HRESULT GetSettings(std::shared_ptr<CsWebViewSettings>* settings);

    HRESULT AddNavigationStarting(CsNavigationStartingHandler handler, EventRegistrationToken* token);
    HRESULT RemoveNavigationStarting(EventRegistrationToken token);
    HRESULT AddNavigationCompleted(CsNavigationCompletedHandler handler, EventRegistrationToken* token);
    HRESULT RemoveNavigationCompleted(EventRegistrationToken token);
    HRESULT AddDocumentTitleChanged(CsDocumentTitleChangedHandler handler, EventRegistrationToken* token);
    HRESULT RemoveDocumentTitleChanged(EventRegistrationToken token);
    HRESULT AddWebMessageReceived(CsWebMessageReceivedHandler handler, EventRegistrationToken* token);
    HRESULT RemoveWebMessageReceived(EventRegistrationToken token);
    HRESULT AddProcessFailed(CsProcessFailedHandler handler, EventRegistrationToken* token);
    HRESULT RemoveProcessFailed(EventRegistrationToken token);

    // Opens the find bar in the host window and focuses its text.
    HRESULT OpenFindBar();
    // An open find bar searches the page again (see CsWebBrowser::PageShown).
    void SearchShownPage();

    // For the controller: the rectangle of the host window given to the browser, focus and closing.
    void SetBounds(const CsBounds& bounds);
    CsBounds GetBounds() const { return m_bounds; }
    // Without external drops the page is no drop target at all: GTK then offers a drag over it to the windows the
    // page lies in, so the owner's window takes files dropped on the page and WebKit never loads them.
    void SetAllowExternalDrop(bool allow);
    void SetLostFocusHandler(std::function<void()> handler) { m_onLostFocus = std::move(handler); }
    void Close();
    bool IsClosed() const { return !m_pView; }
    wxWebView* GetWindow() const { return m_pView.get(); }

    // For the settings.
    void SetDevToolsEnabled(bool enabled);
    void SetContextMenusEnabled(bool enabled);
    void SetScriptDialogsEnabled(bool enabled) { m_bScriptDialogsEnabled = enabled; }
    // Off: the documents loaded after it get no page side of the message channel (window.chrome.webview), as with
    // the setting it stands for. On: they get it again, and so does the document shown.
    void SetWebMessagesEnabled(bool enabled);

private:
    void BindEvents();
    void OnNavigating(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    void OnError(wxWebViewEvent& event);
    void OnTitleChanged(wxWebViewEvent& event);
    void Layout();
    void ReceiveScriptMessage(const std::string& posted);
    bool IsPostFormPage(const wxString& url) const;
    void AddPageScript();
    void RemovePageScript();
    HRESULT DeliverToPage(const std::string& utf8, bool isJson);
    WebKitWebView* GetNative() const;

    static void OnScriptMessage(void* manager, void* result, void* self);
    static int OnLoadFailed(void* view, int loadEvent, void* uri, void* error, void* self);
    static int OnScriptDialog(void* view, void* dialog, void* self);
    static int OnFocusOut(void* widget, void* event, void* self);
    static void OnProcessTerminated(void* view, int reason, void* self);

    wxWeakRef<wxWebView> m_pView;
    WebKitWebView* m_pNative = nullptr;
    // The page's side of the message channel while it is put into new documents.
    WebKitUserScript* m_pPageScript = nullptr;
    wxWeakRef<CsFindBar> m_pFindBar;
    std::shared_ptr<CsWebViewSettings> m_pSettings;
    CsBounds m_bounds;

    CsEventList<CsNavigationStartingHandler> m_navigationStarting;
    CsEventList<CsNavigationCompletedHandler> m_navigationCompleted;
    CsEventList<CsDocumentTitleChangedHandler> m_documentTitleChanged;
    CsEventList<CsWebMessageReceivedHandler> m_webMessageReceived;
    CsEventList<CsProcessFailedHandler> m_processFailed;
    std::function<void()> m_onLostFocus;

    // Navigations started and not yet completed; a load nobody started completes nothing.
    int m_nNavigationsPending = 0;
    // The error WebKit reported for the load in progress; the load's end reports it with the completion.
    bool m_bLoadFailed = false;
    CsWebErrorStatus m_eLoadError = CsWebErrorStatus::Unknown;
    // A POST is carried by a generated form page loaded as about:blank; that page's own load is not one of the
    // caller's navigations.
    bool m_bPostFormLoading = false;

    bool m_bScriptDialogsEnabled = true;
    bool m_bWebMessagesEnabled = true;
    bool m_bAllowExternalDrop = true;
    // WebKit's drop formats, kept while the page is no drop target (GtkTargetList).
    void* m_pDropTargets = nullptr;
};
