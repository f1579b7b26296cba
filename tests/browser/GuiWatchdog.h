// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

// The watchdog of the GUI test programs: it ends a process whose test hangs and says which test it was. It is armed
// anew at every test's start and end, for a test's budget but never past the process's own, so that it fires before
// the GUI wrapper's timeout (run-gui-test.sh, 110 s) and CTest's (120 s) cut the process off without a word. Each
// CTest entry of a GUI suite is kept well inside the process's budget on a busy machine.
namespace GuiWatchdog
{
// One test, its fixture's set-up and tear-down included: the longest (a page of 10,000 lines made and laid out)
// took about 60 s with every core busy and CTest running twice as many tests as there are cores.
constexpr unsigned TestSeconds = 90;
// The whole process, from the first GUI test on: below the wrapper's timeout less the X server's start.
constexpr unsigned ProcessSeconds = 100;

namespace detail
{
inline const char* g_pszProgram = "gui test";
inline std::chrono::steady_clock::time_point g_processEnd;
// Written before each arming, read by the signal handler, which may only write() it out.
inline char g_szMessage[512];
inline std::size_t g_nMessage = 0;

inline void OnAlarm(int)
{
    [[maybe_unused]] const auto written = write(STDERR_FILENO, g_szMessage, g_nMessage);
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
                                      "%s: watchdog: the process's %u s ran out in %s; it was ended\n", g_pszProgram,
                                      ProcessSeconds, what.c_str());
    g_nMessage = n < 0 ? 0 : std::min(sizeof g_szMessage - 1, static_cast<std::size_t>(n));
    alarm(seconds);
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
    detail::g_processEnd = std::chrono::steady_clock::now() + std::chrono::seconds(ProcessSeconds);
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
