// SPDX-License-Identifier: MIT
#include "GuiTestSupport.h"

#include "GuiPump.h"
#include "GuiStart.h"
#include "browser/CsWebBrowser.h"

#include <gtest/gtest.h>
#include <wx/webview.h>

namespace GuiTest
{
// The messages "ask" and "bad" return before the last line of the listener, so neither is echoed.
// The comparisons are strict: only these exact strings are special, and other data comes back as
// {"echo": data}.
const char* const CzechPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Faktura č. 1</title></head>
<body><p id="text">Příliš žluťoučký kůň úpěl ďábelské ódy. Kůň a kůň.</p>
<script>
window.chrome.webview.addEventListener("message", function (event) {
    if (event.data === "ask") {
        window.chrome.webview.postMessage({ answer: window.confirm("Smazat?") });
        return;
    }
    if (event.data === "bad") {
        window.chrome.webview.postMessage(function () {});
        window.chrome.webview.postMessage("after");
        return;
    }
    window.chrome.webview.postMessage({ echo: event.data });
});
</script></body></html>
)";

void EnsureStarted()
{
    // The watchdog keeps this pointer, not a copy, so the name has to live as long as the process,
    // as a literal does.
    GuiStart::EnsureStarted("glassbay_tests");
}

// The browser's tests leave the toolkit's queued events to its idle handler.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs, const char* file, int line)
{
    // The place is passed on so that the watchdog names the test's line and not this wrapper's.
    return GuiPump::PumpUntil(condition, timeoutMs, false, file, line);
}

void Pump(int ms, const char* file, int line)
{
    GuiPump::Pump(ms, false, file, line);
}

wxFrame* MakeFrame()
{
    // Without a parent, no other window takes the frame down with it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("glassbay"), wxPoint(0, 0), wxSize(800, 600));
    frame->Show();
    return frame;
}

wxWebView* GetPageWindow(CsWebBrowser& browser)
{
    // A first child of another kind gives null too, just like a browser without children.
    return browser.GetChildren().empty() ? nullptr : dynamic_cast<wxWebView*>(browser.GetChildren().front());
}

std::string RunScript(CsWebBrowser& browser, const std::string& script, const char* file, int line)
{
    // wx waits for the answer in a loop of its own, without a limit: the watchdog names the wait.
    const GuiWatchdog::WaitingAt place(file, line);
    wxWebView* page = GetPageWindow(browser);
    wxString output;
    // A missing page fails like a failing script. The failure is not fatal, so the test goes on
    // with the empty text.
    if (!page || !page->RunScript(wxString::FromUTF8(script), &output))
    {
        ADD_FAILURE() << "the script failed: " << script;
        return std::string();
    }
    return std::string(output.utf8_str());
}
} // namespace GuiTest
