// SPDX-License-Identifier: MIT
#pragma once

#include "browser/CsWebBrowserCallbacks.h"
#include "browser/GlassbayExport.h"
#include "platform/CString.h"
#include "platform/WinError.h"
#include "platform/WinTypes.h"

#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CsNavigationCompletedArgs;
class CsNavigationStartingArgs;
class CsWebMessageReceivedArgs;
class CsWebView;
class CsWebViewController;
class CsWebViewEnvironment;

// Result of the last creation attempt of a browser window.
enum CsWebBrowserCreateStatus
{
    CreateStatusOk = 0,        // the environment is being made; no synchronous error
    CreateStatusNoRuntime = 1, // no WebKit web view backend
    CreateStatusFailed = 2,    // any other failure, no page view, or no creation yet
};

// A child window hosting one embedded browser (WebKitGTK through wxWebView). Creation is asynchronous; the owner
// hears of the browser's events through plain callbacks, which always run later on the user-interface thread, in
// posting order, and never after the window is destroyed. Everything is called on the user-interface thread.
class GLASSBAY_API CsWebBrowser : public wxWindow
{
public:
    enum CallbackType
    {
        Created = 0,
        NavigationCompleted = 1,
        DocumentTitleChanged = 2,
        WebMessageReceived = 3,
        LostFocus = 4,
        // The page's process ended; the view shows nothing until a page is loaded again, in a new process.
        ProcessFailed = 5,
    };
    using CallbackFunc = std::function<void()>;
    using PageWindowFunc = std::function<void(wxWindow* page)>;

    CsWebBrowser();
    ~CsWebBrowser() override;

    // Creates the host window and starts the browser; FALSE (and the callback dropped) when the window cannot be
    // made. onCreated runs once the browser is ready. GetCreateStatus tells right away whether the start failed.
    // style is a wx window style; the window is visible once created.
    BOOL CreateAsync(long style, const wxRect& rect, wxWindow* parent, UINT id, CallbackFunc onCreated = nullptr);
    // CreateAsync without a callback. A null class name means the default one; the class name becomes the window's
    // name and the window name its label.
    BOOL Create(LPCSTR className, LPCSTR windowName, long style, const wxRect& rect, wxWindow* parent, UINT id,
                void* context = nullptr);
    // The host window alone, no browser.
    BOOL CreateHostWindow(LPCSTR className, LPCSTR windowName, long style, const wxRect& rect, wxWindow* parent,
                          UINT id);

    void RegisterCallback(CallbackType type, CallbackFunc callback);
    // Runs once the browser's page window (a wxWebView) is made, at once: before the browser loads any page (the one
    // Navigate kept included) and before Created is queued. An owner binds the page window's events here, so that
    // it hears every page's events however late its queued callbacks run.
    void SetPageWindowHandler(PageWindowFunc handler) { m_onPageWindow = std::move(handler); }
    // For tests: while set, each browser hands its Created callback to the hold, which runs it when it will, rather
    // than queueing it.
    static void SetCreatedHold(std::function<void(CallbackFunc created)> hold);
    // When set, creation failures show no message box.
    void SetSilent(BOOL silent);
    CsWebBrowserCreateStatus GetCreateStatus() const { return m_eCreateStatus; }
    bool IsWebViewCreated() const;
    bool IsNavigating() const { return m_bNavigating; }
    CString GetTitle() const { return m_strTitle; }
    // JSON text of the last web message from the page.
    CString GetWebMessage() const { return m_strWebMessage; }
    void SetParentView(wxWindow* view) { m_pParentView = view; }
    void OnSetFocus(wxFocusEvent& event);

    // Sets the NavigationCompleted callback (it runs after every later navigation until replaced) and navigates;
    // before the browser exists the address is kept and loaded right after creation.
    void Navigate(const CString& url, CallbackFunc onCompleted);
    // POSTs the body (name=value pairs joined by '&'); nothing happens before the browser exists.
    void NavigatePost(const CString& url, const CString& body, const CString& headers, CallbackFunc onCompleted);
    // Page commands; nothing happens before the browser exists.
    void PrintDocument();
    void SelectAll();
    void ClearSelection();
    void Copy();
    void Cut();
    void Paste();
    // Opens the find bar below the page and puts the focus into it.
    void Find();
    // The owner tells that the page, loaded while the browser was hidden, is on the screen now: an open find bar
    // searches it again.
    void PageShown();
    // The find bars' text for a search that found nothing (UTF-8, in the program's language); "0" until it is given.
    static void SetFindNotFoundText(const CString& text);
    void GoBack();
    void GoForward();
    void Reload();
    void Stop();

    // Sizes the host window (position kept); the browser follows.
    void Resize(LONG cx, LONG cy);
    void SetBounds(LONG cx, LONG cy);
    // The browser's rectangle in the host window; all zero before the browser exists.
    RECT GetBounds() const;
    // The page's address; "" before the browser exists and for a blank page.
    CString GetLocationURL() const;

    // Whether files and data dragged from other programs may be dropped on the page (TRUE by default). Without,
    // the page is no drop target and such drags reach the windows it lies in. Kept for a browser not made yet.
    void AllowExternalDrop(BOOL allow);
    void EnableDefaultContextMenu(BOOL enable);
    // Turns the page's alert, confirm and prompt dialogs off.
    void DisablePopups();

    // Messages to the page, which receives them as `message` events of `window.chrome.webview`.
    void SendStringWebMessage(const CString& text);
    // A text that is not JSON is not sent.
    void SendJsonWebMessage(const CString& json);
    // One JSON object with a string member per pair, members in byte order of their names.
    void SendJsonWebMessage(const std::map<CString, CString>& message);

    // Where the WebKitGTK library is loaded from (from the dynamic loader, else from the library folders), its
    // version, and the browser's user data folder ($XDG_DATA_HOME/QvnWebView2).
    static CString GetInstallPath();
    static CString GetInstallPathFromRegistry();
    static CString GetInstallPathFromDisk();
    static CString GetUserDataFolder();
    static CString GetWebView2Version();

private:
    struct Interfaces;
    friend class CsWebBrowserTestAccess;

    void BindEvents();
    void InitializeWebView();
    HRESULT OnCreateEnvironmentCompleted(HRESULT result, const std::shared_ptr<CsWebViewEnvironment>& environment);
    HRESULT OnCreateWebViewControllerCompleted(HRESULT result, const std::shared_ptr<CsWebViewController>& controller);
    void RegisterEventHandlers();
    void CloseWebView();
    void RunAsync(CallbackFunc callback);
    void PostCallback(CallbackType type);
    void OnSize(wxSizeEvent& event);
    void ShowFailure(LPCSTR text, HRESULT result) const;
    static LPCSTR GetWindowClass();

    HRESULT OnNavigationStarting(const CsNavigationStartingArgs& args);
    HRESULT OnNavigationCompleted(CsWebView& sender, const CsNavigationCompletedArgs& args);
    HRESULT OnDocumentTitleChanged(CsWebView& sender);
    HRESULT OnWebMessageReceived(const CsWebMessageReceivedArgs& args);
    HRESULT OnLostFocus();
    HRESULT OnProcessFailed();

    void NavigateTo(const CString& url);
    static CString NormalizeUrl(const CString& url);
    void ResizeToClientArea();
    void ExecuteScript(const char16_t* script);

    std::unique_ptr<Interfaces> m_pInterfaces;
    CsWebBrowserCallbacks m_callbacks;
    PageWindowFunc m_onPageWindow;
    std::int64_t m_tokenNavigationCompleted = 0;
    std::int64_t m_tokenNavigationStarting = 0;
    std::int64_t m_tokenDocumentTitleChanged = 0;
    std::int64_t m_tokenWebMessageReceived = 0;
    std::int64_t m_tokenLostFocus = 0;
    std::int64_t m_tokenProcessFailed = 0;
    bool m_bNavigating = false;
    wxWindow* m_pParentView = nullptr;
    CString m_strTitle;
    CString m_strWebMessage;
    CString m_strPendingUrl;
    BOOL m_bSilent = FALSE;
    BOOL m_bAllowExternalDrop = TRUE;
    CsWebBrowserCreateStatus m_eCreateStatus = CreateStatusFailed;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CsWebBrowser);
};
