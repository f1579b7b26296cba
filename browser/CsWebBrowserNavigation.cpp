// SPDX-License-Identifier: MIT
// Navigation, page commands, sizing, settings, web messages and the runtime-location helpers of the browser window.
#include "browser/CsWebBrowser.h"
#include "browser/CsWebMessageJson.h"
#include "browser/detail/CsFindBar.h"
#include "browser/detail/CsWebBrowserInterfaces.h"
#include "browser/detail/CsWebResourceRequest.h"
#include "browser/detail/CsWebViewRuntime.h"

#include <cstdlib>

namespace
{
constexpr const char* UserDataFolderName = "QvnWebView2";

std::u16string ToUtf16(const CString& text)
{
    return CsToUtf16(text.GetString());
}

CString FromUtf16(const std::u16string& text)
{
    return CString(text.c_str(), static_cast<int>(text.size()));
}
} // namespace

CString CsWebBrowser::NormalizeUrl(const CString& url)
{
    if (url.Find("://") >= 0)
    {
        return url;
    }
    // An absolute POSIX path is this platform's form of a drive path.
    if (url.GetLength() > 0 && url[0] == '/')
    {
        return "file://" + url;
    }
    // "about:blank" names no host; "http://" in front would make it one.
    if (url.Left(6).CompareNoCase("about:") == 0)
    {
        return url;
    }
    return "http://" + url;
}

// Uses webView without a test, so the caller must have checked IsWebViewCreated first, as Navigate
// does. The UTF-16 temporary lives only until the call returns.
void CsWebBrowser::NavigateTo(const CString& url)
{
    m_pInterfaces->webView->Navigate(ToUtf16(NormalizeUrl(url)).c_str());
}

void CsWebBrowser::Navigate(const CString& url, CallbackFunc onCompleted)
{
    // Set before the load starts, so that its completion finds the new callback. An empty
    // onCompleted also replaces the one before.
    m_callbacks.Set(NavigationCompleted, std::move(onCompleted));
    if (IsWebViewCreated())
    {
        NavigateTo(url);
        return;
    }
    // Kept as given, not yet normalized. A further call before creation overwrites it, so only the
    // last address is left.
    m_strPendingUrl = url;
}

void CsWebBrowser::NavigatePost(const CString& url, const CString& body, const CString& headers,
                                CallbackFunc onCompleted)
{
    // Unlike Navigate, this keeps nothing for later: it returns before Set, so the callback
    // registered earlier stays in place.
    if (!IsWebViewCreated())
    {
        return;
    }
    const CString target = NormalizeUrl(url);
    m_callbacks.Set(NavigationCompleted, std::move(onCompleted));
    // The body's own bytes; a terminating zero byte would travel as part of the last value.
    std::shared_ptr<CsWebResourceRequest> request;
    CsWebBrowserCheck(m_pInterfaces->environment->CreateWebResourceRequest(ToUtf16(target).c_str(), u"POST", body.Str(),
                                                                           ToUtf16(headers).c_str(), &request),
                      479);
    CsWebBrowserCheck(m_pInterfaces->webView->NavigateWithWebResourceRequest(request), 481);
}

// The one way to the page for the six script commands below. A script given before the browser
// exists is dropped, not kept.
void CsWebBrowser::ExecuteScript(const char16_t* script)
{
    if (IsWebViewCreated())
    {
        m_pInterfaces->webView->ExecuteScript(script);
    }
}

void CsWebBrowser::PrintDocument()
{
    ExecuteScript(u"window.print();");
}

void CsWebBrowser::SelectAll()
{
    // execCommand matches command names without regard to case.
    ExecuteScript(u"document.execCommand(\"SelectAll\")");
}

// The find bar marks its current match with the page's selection, so this takes that mark away
// too. With no selection left, its next step goes to the first match, and a step back to the last.
void CsWebBrowser::ClearSelection()
{
    ExecuteScript(u"window.getSelection().removeAllRanges();");
}

void CsWebBrowser::Copy()
{
    ExecuteScript(u"document.execCommand(\"copy\")");
}

void CsWebBrowser::Cut()
{
    ExecuteScript(u"document.execCommand(\"cut\")");
}

void CsWebBrowser::Paste()
{
    ExecuteScript(u"document.execCommand(\"paste\")");
}

void CsWebBrowser::Find()
{
    if (IsWebViewCreated())
    {
        m_pInterfaces->webView->OpenFindBar();
    }
}

void CsWebBrowser::PageShown()
{
    if (IsWebViewCreated())
    {
        m_pInterfaces->webView->SearchShownPage();
    }
}

// One text for all find bars. A bar reads it when it writes its count label, so a label already
// shown keeps the old text until then.
void CsWebBrowser::SetFindNotFoundText(const CString& text)
{
    CsFindBar::SetNotFoundText(text.GetString());
}

void CsWebBrowser::GoBack()
{
    if (!IsWebViewCreated())
    {
        return;
    }
    // Starts as FALSE because the query's result is not checked: if the query fails without
    // writing an answer, no step is made.
    BOOL canGoBack = FALSE;
    m_pInterfaces->webView->GetCanGoBack(&canGoBack);
    if (canGoBack)
    {
        m_pInterfaces->webView->GoBack();
    }
}

void CsWebBrowser::GoForward()
{
    if (!IsWebViewCreated())
    {
        return;
    }
    BOOL canGoForward = FALSE;
    m_pInterfaces->webView->GetCanGoForward(&canGoForward);
    if (canGoForward)
    {
        m_pInterfaces->webView->GoForward();
    }
}

void CsWebBrowser::Reload()
{
    if (IsWebViewCreated())
    {
        m_pInterfaces->webView->Reload();
    }
}

void CsWebBrowser::Stop()
{
    if (IsWebViewCreated())
    {
        m_pInterfaces->webView->Stop();
    }
}

// In wxWidgets a value of -1 leaves that dimension as it is.
void CsWebBrowser::Resize(LONG cx, LONG cy)
{
    SetSize(static_cast<int>(cx), static_cast<int>(cy));
}

// Takes a size only and moves nothing. It is no mirror of GetBounds, which reports the browser's
// rectangle inside the host window.
void CsWebBrowser::SetBounds(LONG cx, LONG cy)
{
    Resize(cx, cy);
}

void CsWebBrowser::ResizeToClientArea()
{
    if (m_pInterfaces->controller)
    {
        const wxSize client = GetClientSize();
        // With the origin at 0, 0 the right and bottom edges equal the client width and height.
        m_pInterfaces->controller->PutBounds({0, 0, client.GetWidth(), client.GetHeight()});
    }
}

RECT CsWebBrowser::GetBounds() const
{
    RECT rect{0, 0, 0, 0};
    if (m_pInterfaces->controller)
    {
        CsBounds bounds;
        m_pInterfaces->controller->GetBounds(&bounds);
        rect = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    }
    return rect;
}

CString CsWebBrowser::GetLocationURL() const
{
    if (!IsWebViewCreated())
    {
        return CString();
    }
    std::u16string source;
    m_pInterfaces->webView->GetSource(&source);
    const CString url = FromUtf16(source);
    // Only the exact text counts as blank: "about:blank#x" is returned as it is.
    return url == "about:blank" ? CString() : url;
}

void CsWebBrowser::AllowExternalDrop(BOOL allow)
{
    // Stored whether or not there is a controller, unlike the two settings below, which are lost
    // when set before the settings object exists.
    m_bAllowExternalDrop = allow;
    if (m_pInterfaces->controller)
    {
        m_pInterfaces->controller->PutAllowExternalDrop(allow);
    }
}

void CsWebBrowser::EnableDefaultContextMenu(BOOL enable)
{
    if (m_pInterfaces->settings)
    {
        m_pInterfaces->settings->PutAreDefaultContextMenusEnabled(enable);
    }
}

// The class has no method that turns the dialogs on again.
void CsWebBrowser::DisablePopups()
{
    if (m_pInterfaces->settings)
    {
        m_pInterfaces->settings->PutAreDefaultScriptDialogsEnabled(FALSE);
    }
}

void CsWebBrowser::SendStringWebMessage(const CString& text)
{
    if (m_pInterfaces->settings)
    {
        // Switched on before the message is posted, and left on afterwards.
        m_pInterfaces->settings->PutIsWebMessageEnabled(TRUE);
    }
    if (IsWebViewCreated())
    {
        m_pInterfaces->webView->PostWebMessageAsString(ToUtf16(text).c_str());
    }
}

// Leaves the web message setting as it is, where the other two senders turn it on first.
void CsWebBrowser::SendJsonWebMessage(const CString& json)
{
    if (IsWebViewCreated())
    {
        m_pInterfaces->webView->PostWebMessageAsJson(ToUtf16(json).c_str());
    }
}

// An empty map still sends a message, the object "{}".
void CsWebBrowser::SendJsonWebMessage(const std::map<CString, CString>& message)
{
    if (m_pInterfaces->settings)
    {
        m_pInterfaces->settings->PutIsWebMessageEnabled(TRUE);
    }
    if (IsWebViewCreated())
    {
        // The JSON text is UTF-8 and goes to UTF-16 as it is: every CString here is UTF-8.
        m_pInterfaces->webView->PostWebMessageAsJson(ToUtf16(CsWebMessageJson::Build(message)).c_str());
    }
}

CString CsWebBrowser::GetInstallPathFromRegistry()
{
    return CString(CsWebViewRuntime::GetLoadedLibraryFolder());
}

CString CsWebBrowser::GetInstallPathFromDisk()
{
    return CString(CsWebViewRuntime::FindLibraryFolderOnDisk());
}

CString CsWebBrowser::GetInstallPath()
{
    // Worked out once per process, at the first call. The result is kept even when it is empty, so
    // a library loaded later does not change it. The loader is asked first, as it knows the copy
    // really in use.
    static const CString path = []
    {
        const CString fromLoader = GetInstallPathFromRegistry();
        return fromLoader.IsEmpty() ? GetInstallPathFromDisk() : fromLoader;
    }();
    return path;
}

// The local application data folder of the original is the XDG data folder.
CString CsWebBrowser::GetUserDataFolder()
{
    CString folder;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG rules ask, and the folder under HOME is used
    // instead.
    if (dataHome && dataHome[0] == '/')
    {
        folder = dataHome;
    }
    else
    {
        const char* home = std::getenv("HOME");
        folder = CString(home ? home : "") + "/.local/share";
    }
    // Avoids a doubled slash: "/data/" gives "/data/QvnWebView2", and "/" alone gives
    // "/QvnWebView2".
    folder.TrimRight('/');
    return folder + "/" + UserDataFolderName;
}

CString CsWebBrowser::GetWebView2Version()
{
    std::u16string version;
    // A failed query is reported to the caller only as an empty text.
    if (FAILED(CsWebViewEnvironment::GetAvailableBrowserVersionString(u"", &version)))
    {
        return CString();
    }
    return FromUtf16(version);
}
