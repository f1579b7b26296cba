// SPDX-License-Identifier: MIT
#include "browser/detail/CsWebViewEnvironment.h"

#include "browser/detail/CsWebResourceRequest.h"
#include "browser/detail/CsWebView.h"
#include "browser/detail/CsWebViewController.h"
#include "common/CsLeakCheck.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/clntdata.h>
#include <wx/webview.h>

#include <cstdlib>

namespace
{
// In the sanitizer build, what WebKit allocates while it makes a view is left out of the leak check at the exit: it
// leaves a few objects of each view in a cycle of their own, which nothing frees. Their stacks show no more than
// WebKit's allocator (its libraries keep no frame pointers), as does any WebKit object the program fails to release:
// kept out where they are made, they need no suppression that would hide the program's own. Nothing of the program's
// allocates while the view is made (the web extensions' handler only names a folder). The view is left out with them,
// and whatever at the exit only they point to; a view the program failed to release would not be reported without the
// pause either, as the libraries' own state still reaches a view that lives on.
struct LeakCheckPause
{
    LeakCheckPause() { CsLeakCheck::Pause(); }
    ~LeakCheckPause() { CsLeakCheck::Resume(); }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};
// Where WebKit finds no web extension: an empty path names no folder, so the web process loads no module.
constexpr const char* NoWebExtensions = "";

void OnInitializeWebExtensions(WebKitWebContext* context, gpointer)
{
    webkit_web_context_set_web_extensions_directory(context, NoWebExtensions);
}

// wx's WebKit view opens a D-Bus server of its own for its web extension, and the extension in the web process
// connects to it. The view answers the connection through a handler that wx leaves connected to the server when
// the view is destroyed: a connection still on its way then (a view closed right after it was made, which a busy
// machine makes likely) stores its proxy into the freed view and corrupts the heap. The browser uses nothing of the
// extension (its selection and text queries are scripts in the page), so no web process loads it. This handler
// runs after wx's own, which each new view connects, and has the last word on the folder.
void KeepWebProcessesFromWxExtension()
{
    static bool connected = false;
    if (connected)
    {
        return;
    }
    connected = true;
    g_signal_connect_after(webkit_web_context_get_default(), "initialize-web-extensions",
                           G_CALLBACK(OnInitializeWebExtensions), nullptr);
}

bool IsFolder(const std::string& path)
{
    return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

// Waits for the first blank page of a new view, then hands the controller over. Owned by the view, so that it goes
// away with a view that is destroyed before its first page.
class CsControllerCreation : public wxClientData
{
public:
    CsControllerCreation(wxWebView* view, CsControllerCompletedHandler handler)
        : m_pView(view), m_handler(std::move(handler))
    {
        m_pView->Bind(wxEVT_WEBVIEW_LOADED, &CsControllerCreation::OnFirstPage, this);
        m_pView->Bind(wxEVT_WEBVIEW_ERROR, &CsControllerCreation::OnFirstPage, this);
    }

private:
    void OnFirstPage(wxWebViewEvent&)
    {
        wxWebView* view = m_pView;
        const CsControllerCompletedHandler handler = std::move(m_handler);
        view->Unbind(wxEVT_WEBVIEW_LOADED, &CsControllerCreation::OnFirstPage, this);
        view->Unbind(wxEVT_WEBVIEW_ERROR, &CsControllerCreation::OnFirstPage, this);
        view->SetClientObject(nullptr); // deletes this object: no member is touched below

        const auto controller = std::make_shared<CsWebViewController>(std::make_shared<CsWebView>(view));
        handler(S_OK, controller);
    }

    wxWebView* m_pView;
    CsControllerCompletedHandler m_handler;
};
} // namespace

HRESULT CsWebViewEnvironment::Create(LPCWSTR browserFolder, LPCWSTR userDataFolder,
                                     CsEnvironmentCompletedHandler handler)
{
    if (!handler)
    {
        return E_POINTER;
    }
    const char* variable = std::getenv(BackendVariable);
    const wxString backend =
        variable && *variable ? wxString::FromUTF8(variable) : wxASCII_STR(wxWebViewBackendDefault);
    const std::string folder = CsToUtf8(browserFolder);
    if (!wxWebView::IsBackendAvailable(backend) || (!folder.empty() && !IsFolder(folder)))
    {
        return HRESULT_RUNTIME_NOT_FOUND;
    }
    const std::string dataFolder = CsToUtf8(userDataFolder);
    if (!dataFolder.empty() && g_mkdir_with_parents(dataFolder.c_str(), 0700) != 0)
    {
        return HRESULT_ACCESS_DENIED;
    }
    if (!wxTheApp)
    {
        return E_UNEXPECTED;
    }
    KeepWebProcessesFromWxExtension();
    const auto environment = std::make_shared<CsWebViewEnvironment>(backend, dataFolder);
    wxTheApp->CallAfter([environment, handler] { handler(S_OK, environment); });
    return S_OK;
}

HRESULT CsWebViewEnvironment::GetAvailableBrowserVersionString(LPCWSTR browserFolder, std::u16string* version)
{
    if (!version)
    {
        return E_POINTER;
    }
    const std::string folder = CsToUtf8(browserFolder);
    if (!folder.empty() && !IsFolder(folder))
    {
        return HRESULT_RUNTIME_NOT_FOUND;
    }
    const std::string text = std::to_string(webkit_get_major_version()) + "." +
                             std::to_string(webkit_get_minor_version()) + "." +
                             std::to_string(webkit_get_micro_version());
    *version = CsToUtf16(text.c_str());
    return S_OK;
}

CsWebViewEnvironment::CsWebViewEnvironment(wxString backend, std::string userDataFolder)
    : m_strBackend(std::move(backend)), m_strUserDataFolder(std::move(userDataFolder))
{
}

HRESULT CsWebViewEnvironment::CreateCoreWebView2Controller(wxWindow* host, CsControllerCompletedHandler handler)
{
    if (!host || !handler)
    {
        return E_INVALIDARG;
    }
    wxWebView* view = nullptr;
    {
        const LeakCheckPause pause;
        view = wxWebView::New(host, wxID_ANY, wxASCII_STR(wxWebViewDefaultURLStr), wxPoint(0, 0), host->GetClientSize(),
                              m_strBackend, wxBORDER_NONE);
    }
    if (!view)
    {
        host->CallAfter([handler] { handler(S_OK, std::make_shared<CsWebViewController>(nullptr)); });
        return S_OK;
    }
    view->SetClientObject(new CsControllerCreation(view, std::move(handler)));
    return S_OK;
}

HRESULT CsWebViewEnvironment::CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, std::string body, LPCWSTR headers,
                                                       std::shared_ptr<CsWebResourceRequest>* request) const
{
    if (!request || !uri || !method)
    {
        return E_INVALIDARG;
    }
    const std::string methodText = CsToUtf8(method);
    const wxString wxMethod = wxString::FromUTF8(methodText);
    if (!wxMethod.IsSameAs(wxS("GET"), false) && !wxMethod.IsSameAs(wxS("POST"), false))
    {
        return E_INVALIDARG;
    }
    *request = std::make_shared<CsWebResourceRequest>(CsToUtf8(uri), methodText, CsToUtf8(headers), std::move(body));
    return S_OK;
}
