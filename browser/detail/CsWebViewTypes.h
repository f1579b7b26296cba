// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinError.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Our own small stand-in for the embedded browser control's interfaces, written from what the browser window calls
// of them and implemented over wxWebView and WebKitGTK. Calls report HRESULTs, completion handlers run later on the
// user-interface thread, and texts cross the interface as UTF-16, as the control's interfaces do.

class CsWebView;
class CsWebViewController;
class CsWebViewEnvironment;

using LPCWSTR = const char16_t*;

// Identifies one registered event handler; 0 is never handed out.
using EventRegistrationToken = std::int64_t;

// The control's result for "the runtime was not found" (HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)).
constexpr HRESULT HRESULT_RUNTIME_NOT_FOUND = static_cast<HRESULT>(0x80070002u);
// HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED): the user data folder cannot be made.
constexpr HRESULT HRESULT_ACCESS_DENIED = static_cast<HRESULT>(0x80070005u);
// HRESULT_FROM_WIN32(ERROR_INVALID_STATE): the web view has been closed.
constexpr HRESULT HRESULT_INVALID_STATE = static_cast<HRESULT>(0x8007139Fu);

// Why a navigation failed, as far as WebKit tells.
enum class CsWebErrorStatus
{
    Unknown = 0,
    ServerUnreachable = 6,
    ConnectionAborted = 9,
    CannotConnect = 12,
    OperationCanceled = 14,
    UnexpectedError = 16,
};

struct CsBounds
{
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

class CsNavigationStartingArgs
{
public:
    explicit CsNavigationStartingArgs(std::u16string uri) : m_strUri(std::move(uri)) {}
    HRESULT GetUri(std::u16string* uri) const;

private:
    std::u16string m_strUri;
};

class CsNavigationCompletedArgs
{
public:
    CsNavigationCompletedArgs(bool success, CsWebErrorStatus status) : m_bSuccess(success), m_eStatus(status) {}
    HRESULT GetIsSuccess(BOOL* success) const;
    HRESULT GetWebErrorStatus(CsWebErrorStatus* status) const;

private:
    bool m_bSuccess;
    CsWebErrorStatus m_eStatus;
};

class CsWebMessageReceivedArgs
{
public:
    // hasJson is false when the page posted a value that has no JSON form (a function, undefined, a cycle).
    CsWebMessageReceivedArgs(bool hasJson, std::u16string json) : m_bHasJson(hasJson), m_strJson(std::move(json)) {}
    // E_INVALIDARG when the value has no JSON form.
    HRESULT GetWebMessageAsJson(std::u16string* json) const;

private:
    bool m_bHasJson;
    std::u16string m_strJson;
};

using CsEnvironmentCompletedHandler = std::function<HRESULT(HRESULT, const std::shared_ptr<CsWebViewEnvironment>&)>;
using CsControllerCompletedHandler = std::function<HRESULT(HRESULT, const std::shared_ptr<CsWebViewController>&)>;
using CsNavigationStartingHandler = std::function<HRESULT(CsWebView&, const CsNavigationStartingArgs&)>;
using CsNavigationCompletedHandler = std::function<HRESULT(CsWebView&, const CsNavigationCompletedArgs&)>;
using CsDocumentTitleChangedHandler = std::function<HRESULT(CsWebView&)>;
using CsWebMessageReceivedHandler = std::function<HRESULT(CsWebView&, const CsWebMessageReceivedArgs&)>;
using CsFocusChangedHandler = std::function<HRESULT(CsWebViewController&)>;
// The page's process ended (crashed, killed or out of memory): the view shows nothing until it loads a page again,
// which starts a new process.
using CsProcessFailedHandler = std::function<HRESULT(CsWebView&)>;

// UTF-16 and UTF-8, the forms the interfaces and wx/WebKit speak. A null pointer converts to an empty text.
std::string CsToUtf8(LPCWSTR text);
std::u16string CsToUtf16(const char* utf8);
