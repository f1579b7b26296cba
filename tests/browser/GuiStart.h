// SPDX-License-Identifier: MIT
#pragma once

#include "GuiWatchdog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The toolkit started once per process for the GUI test programs that test parts of it rather than the program
// (run under Xvfb): logs go to standard error, failed wx checks are reported there and never in a dialog, and the
// watchdog ends a hung process.
namespace GuiStart
{
namespace detail
{
class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

inline void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
{
    std::fprintf(stderr, "wx check failed: %s:%d %s: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
}

// Ends the toolkit after the last test.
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
} // namespace detail

// program: the test program's name, for the watchdog's words, the toolkit's command line and the exit without a
// display.
inline void EnsureStarted(const char* program)
{
    if (wxTheApp)
    {
        return;
    }
    GuiWatchdog::Start(program);

    wxSetAssertHandler(detail::ReportAssert);
    wxApp::SetInstance(new detail::TestApp);
    static int argc = 1;
    static std::string name = program;
    static char* argv[] = {name.data(), nullptr};
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "%s: wx cannot start (is there a display?)\n", program);
        std::exit(2);
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    auto* environment = new detail::WxEnvironment;
    ::testing::AddGlobalTestEnvironment(environment);
    environment->m_pLoop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(environment->m_pLoop);
}
} // namespace GuiStart
