// SPDX-License-Identifier: MIT
#pragma once

#include "GuiPump.h"
#include "platform/CString.h"

#include <wx/frame.h>

#include <functional>
#include <string>

class CsWebBrowser;
class wxWebView;

// Support for the tests that need a display (run under Xvfb): one wx application per process, a watchdog that
// ends a hung process, and an event pump with a deadline.
namespace GuiTest
{
// Starts wx once per process (logs to standard error, failed wx checks reported there, never in a dialog).
void EnsureStarted();

// Runs the event loop until the condition holds; false when the limit (GuiPump::WaitLimitMs) passed first. The
// caller's place is what the watchdog names should the test hang in the wait.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = GuiPump::WaitLimitMs,
               const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Runs the event loop for a while, where nothing is asserted of what it waited for.
void Pump(int ms, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// A shown frame of 800 x 600 pixels.
wxFrame* MakeFrame();

// The browser's page window (its first child), or null.
wxWebView* GetPageWindow(CsWebBrowser& browser);
// The result of a script run in the page, as text; a script that fails fails the test (and gives an empty text).
std::string RunScript(CsWebBrowser& browser, const std::string& script, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE());

// A page with Czech text and title "Faktura č. 1" that echoes every web message back as {"echo": data}; the
// message "bad" makes it post a function (which has no JSON form) and then "after", the message "ask" makes it
// post {"answer": confirm(...)}.
extern const char* const CzechPage;
} // namespace GuiTest
