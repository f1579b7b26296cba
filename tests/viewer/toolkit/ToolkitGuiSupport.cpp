// SPDX-License-Identifier: MIT
#include "ToolkitGuiSupport.h"

#include "tests/browser/GuiWatchdog.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace ToolkitGui
{
namespace
{
// OnInit must return true, because EnsureStarted ends the process when CallOnInit() reports
// failure.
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

// The loop is deleted before wxEntryCleanup() takes the application down. When no application
// exists, the teardown does nothing.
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
} // namespace

void EnsureStarted()
{
    if (wxTheApp)
    {
        return;
    }
    GuiWatchdog::Start("velmoratoolkit_tests");

    wxSetAssertHandler(ReportAssert);
    wxApp::SetInstance(new TestApp);
    // wxEntryStart takes argc by reference and wx may read argv after this function returns, so
    // all three outlive the call as statics.
    static int argc = 1;
    static char name[] = "velmoratoolkit_tests";
    static char* argv[] = {name, nullptr};
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "velmoratoolkit_tests: wx cannot start (is there a display?)\n");
        std::exit(2);
    }
    // SetActiveTarget hands back the previous target, which then belongs to the caller. Deleting
    // null would do no harm.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    auto* environment = new WxEnvironment;
    ::testing::AddGlobalTestEnvironment(environment);
    environment->m_pLoop = new wxGUIEventLoop;
    // The loop is made active but never run: PumpUntil turns GLib's main context itself.
    wxEventLoopBase::SetActive(environment->m_pLoop);
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so one that already holds gives true even with
    // a timeout of 0.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        if (wxTheApp != nullptr)
        {
            wxTheApp->ProcessPendingEvents();
        }
        // FALSE as the second argument keeps the iteration from blocking. When nothing was
        // dispatched, the loop sleeps one millisecond instead of spinning, and still gets to its
        // deadline.
        if (!g_main_context_iteration(nullptr, FALSE))
        {
            g_usleep(1000);
        }
    }
    return true;
}

void Pump(int ms)
{
    // The condition never holds, so PumpUntil uses up the whole time and its false result means
    // nothing here.
    PumpUntil([] { return false; }, ms);
}
} // namespace ToolkitGui
