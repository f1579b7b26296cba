// SPDX-License-Identifier: MIT
#pragma once

#include "GuiLimits.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The watchdog of the GUI test programs: it ends a process whose test hangs and says which test it was, and where
// the test was waiting for an event then. It is armed anew at every test's start and end, for a test's budget but
// never past the process's own, so that it fires before the GUI wrapper's timeout and CTest's cut the process off
// without a word. The process's end comes from the wrapper (run-gui-test.sh), which derives it from the CTest entry's
// limit: one number in tests/CMakeLists.txt sizes them all.
namespace GuiWatchdog
{
using GuiLimits::DefaultProcessSeconds;
using GuiLimits::TestSeconds;
using GuiLimits::WaitSeconds;

namespace detail
{
inline const char* g_pszProgram = "gui test";
inline std::chrono::steady_clock::time_point g_processEnd;
// Written before each arming, read by the signal handler, which may only write() them out.
inline char g_szMessage[512];
inline std::size_t g_nMessage = 0;
inline char g_szWaiting[512];
inline volatile std::size_t g_nWaiting = 0;

inline void OnAlarm(int)
{
    [[maybe_unused]] auto written = write(STDERR_FILENO, g_szMessage, g_nMessage);
    written = write(STDERR_FILENO, g_szWaiting, g_nWaiting);
    _exit(3);
}

inline void Arm(const std::string& what)
{
    alarm(0);
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(g_processEnd - std::chrono::steady_clock::now());
    const unsigned processLeft = static_cast<unsigned>(std::max<long long>(1, left.count()));
    const unsigned seconds = std::min(TestSeconds, processLeft);
    const int n = seconds == TestSeconds
                      ? std::snprintf(g_szMessage, sizeof g_szMessage, "%s: watchdog: %s hung for %u s and was ended\n",
                                      g_pszProgram, what.c_str(), seconds)
                      : std::snprintf(g_szMessage, sizeof g_szMessage,
                                      "%s: watchdog: the process's time ran out in %s; it was ended\n", g_pszProgram,
                                      what.c_str());
    g_nMessage = n < 0 ? 0 : std::min(sizeof g_szMessage - 1, static_cast<std::size_t>(n));
    alarm(seconds);
}

// The process's budget from now: up to the end the wrapper gives (in seconds since the epoch, as it counts from its
// own start), or the default.
inline unsigned ProcessSeconds()
{
    const char* given = std::getenv("VELMORA_GUI_PROCESS_END");
    const long long end = given != nullptr ? std::strtoll(given, nullptr, 10) : 0;
    if (end <= 0)
    {
        return DefaultProcessSeconds;
    }
    const long long now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return static_cast<unsigned>(std::max<long long>(1, end - now));
}

class Listener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo& test) override { Arm(Name(test)); }
    void OnTestEnd(const ::testing::TestInfo& test) override { Arm("the tear-down after " + Name(test)); }

private:
    static std::string Name(const ::testing::TestInfo& test)
    {
        return std::string(test.test_suite_name()) + "." + test.name();
    }
};
} // namespace detail

// Where the test waits for an event now (the wait's file and line), said after the watchdog's message; nothing once
// file is null.
inline void Waiting(const char* file, int line)
{
    detail::g_nWaiting = 0;
    if (file == nullptr)
    {
        return;
    }
    const char* base = std::strrchr(file, '/');
    const int n = std::snprintf(detail::g_szWaiting, sizeof detail::g_szWaiting,
                                "  it was waiting for the event of %s:%d\n", base != nullptr ? base + 1 : file, line);
    detail::g_nWaiting = n < 0 ? 0 : std::min(sizeof detail::g_szWaiting - 1, static_cast<std::size_t>(n));
}

// Names the place of a wait while it lives, then the one it was inside again (a script's answer awaited in another
// wait's condition).
class WaitingAt
{
public:
    WaitingAt(const char* file, int line) : m_strBefore(detail::g_szWaiting, detail::g_nWaiting)
    {
        Waiting(file, line);
    }
    ~WaitingAt() { detail::g_nWaiting = m_strBefore.copy(detail::g_szWaiting, m_strBefore.size()); }
    WaitingAt(const WaitingAt&) = delete;
    WaitingAt& operator=(const WaitingAt&) = delete;

private:
    std::string m_strBefore;
};

// Starts the watchdog once per process, from a GUI test's (or its suite's) set-up; later calls do nothing. The
// program's name starts its message.
inline void Start(const char* program)
{
    static bool started = false;
    if (started)
    {
        return;
    }
    started = true;
    detail::g_pszProgram = program;
    detail::g_processEnd = std::chrono::steady_clock::now() + std::chrono::seconds(detail::ProcessSeconds());
    std::signal(SIGALRM, detail::OnAlarm);
    // Appended between the framework's calls to its listeners (in a set-up), never while it walks them.
    ::testing::UnitTest::GetInstance()->listeners().Append(new detail::Listener);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    detail::Arm(test != nullptr    ? std::string(test->test_suite_name()) + "." + test->name()
                : suite != nullptr ? std::string("the set-up of ") + suite->name()
                                   : std::string("the start"));
}
} // namespace GuiWatchdog
