// SPDX-License-Identifier: MIT
#pragma once

#include "browser/detail/CsWebViewTypes.h"

#include <wx/string.h>

#include <memory>
#include <string>

class CsWebResourceRequest;
class wxWindow;

// The environment of the stand-in layer: where browsers come from. It checks that a wxWebView backend is there,
// makes the user data folder, and creates controllers in host windows. WebKit itself is shared by the process.
class CsWebViewEnvironment : public std::enable_shared_from_this<CsWebViewEnvironment>
{
public:
    // The environment variable naming the wxWebView backend to use instead of the default one, as the original
    // control lets a variable name another runtime; a backend that is not there counts as a missing runtime.
    static constexpr const char* BackendVariable = "GLASSBAY_WEBVIEW_BACKEND";

    // Starts making an environment. An empty browser folder means the installed WebKit; any other folder must
    // exist. The handler runs later on the user-interface thread, never inside this call. Synchronous results:
    // HRESULT_RUNTIME_NOT_FOUND without a usable backend, HRESULT_ACCESS_DENIED when the user data folder cannot
    // be made, E_UNEXPECTED without a wx application to run the handler.
    static HRESULT Create(LPCWSTR browserFolder, LPCWSTR userDataFolder, CsEnvironmentCompletedHandler handler);
    // The WebKitGTK version in use, "major.minor.micro".
    static HRESULT GetAvailableBrowserVersionString(LPCWSTR browserFolder, std::u16string* version);

    CsWebViewEnvironment(wxString backend, std::string userDataFolder);

    // Makes a page view filling the host window's client area. The handler runs later, once the view shows its
    // first blank page; when WebKit could not make the view, it gets a controller without a web view.
    HRESULT CreateCoreWebView2Controller(wxWindow* host, CsControllerCompletedHandler handler);
    // Methods GET and POST; E_INVALIDARG for others. The body is sent as given.
    HRESULT CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, std::string body, LPCWSTR headers,
                                     std::shared_ptr<CsWebResourceRequest>* request) const;

    const std::string& GetUserDataFolder() const { return m_strUserDataFolder; }

private:
    wxString m_strBackend;
    std::string m_strUserDataFolder;
};
