// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <functional>

// The address scheme of the program's own pages ("velmora-page:"), served by this process from its private temporary
// folder. A long page goes to the browser in two parts, with a short pause after the first: WebKit paints nothing
// while page data it has not parsed yet is waiting, so without the pause the top of a long invoice would show only
// once the whole page had been parsed; with it, the first screen shows while the rest is parsed. The pause also
// covers the browser's taking down of the page it showed before (a long report takes a good part of a second when
// the source page replaces it). Only files of the private folder are served; any other address of the scheme gets
// an error.
namespace CsPageScheme
{
constexpr const char* Name = "velmora-page";
// The first part and the pause after it.
constexpr unsigned FirstPartBytes = 32 * 1024;
constexpr unsigned PauseMilliseconds = 200;

// Registers the scheme with the browser engine of this process; later calls do nothing.
void Register();
// The scheme's address of a file (empty for a relative path), and the file of such an address (empty for any other
// address), whatever query follows it.
CString UrlOfPath(const CString& path);
CString PathOfUrl(const CString& url);

// For tests: sees each request's address before it is answered, on the window thread. The hook returns TRUE when it
// answers the request itself, by calling answer (which answers it as the scheme does, then or later, at most once);
// FALSE leaves it to the scheme. A request WebKit has given up meanwhile takes the answer and drops it.
using RequestHook = std::function<BOOL(const CString& url, std::function<void()> answer)>;
void SetRequestHook(RequestHook hook);
} // namespace CsPageScheme
