// SPDX-License-Identifier: MIT
#include "GuiTestSupport.h"

#include "GuiWatchdog.h"
#include "browser/CsWebBrowser.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/webview.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace GuiTest
{
namespace
{
class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::fprintf(stderr, "wx check failed: %s:%d %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
}

class WxEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (wxTheApp)
        {
            delete m_pLoop;
            m_pLoop = nullptr;
            wxEntryCleanup();
        }
    }
    wxGUIEventLoop* m_pLoop = nullptr;
};

WxEnvironment* g_pEnvironment = nullptr;
} // namespace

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
    if (wxTheApp)
    {
        return;
    }
    GuiWatchdog::Start("glassbay_tests");

    wxSetAssertHandler(ReportAssert);
    wxApp::SetInstance(new TestApp);
    static int argc = 1;
    static char name[] = "glassbay_tests";
    static char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "glassbay_tests: wx cannot start (is there a display?)\n");
        std::exit(2);
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    g_pEnvironment = new WxEnvironment;
    ::testing::AddGlobalTestEnvironment(g_pEnvironment);
    g_pEnvironment->m_pLoop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(g_pEnvironment->m_pLoop);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        if (!g_main_context_iteration(nullptr, FALSE))
        {
            g_usleep(1000);
        }
    }
    return true;
}

void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}

wxFrame* MakeFrame()
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("glassbay"), wxPoint(0, 0), wxSize(800, 600));
    frame->Show();
    return frame;
}

wxWebView* GetPageWindow(CsWebBrowser& browser)
{
    return browser.GetChildren().empty() ? nullptr : dynamic_cast<wxWebView*>(browser.GetChildren().front());
}

std::string RunScript(CsWebBrowser& browser, const std::string& script)
{
    wxWebView* page = GetPageWindow(browser);
    wxString output;
    if (!page || !page->RunScript(wxString::FromUTF8(script), &output))
    {
        ADD_FAILURE() << "the script failed: " << script;
        return std::string();
    }
    return std::string(output.utf8_str());
}

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "glassbay-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
    {
        throw std::runtime_error("mkdtemp failed");
    }
    m_strPath = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code error;
    std::filesystem::remove_all(m_strPath, error);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& content) const
{
    const std::string path = m_strPath + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}
} // namespace GuiTest
