// SPDX-License-Identifier: MIT
#pragma once

#include "GuiWatchdog.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <functional>
#include <string>

// The event pump of the GUI tests: GLib's sources (the toolkit's and WebKit's) run until the condition holds or the
// time is up. The toolkit's queued events are handed on at every round too, unless toolkitQueue is false: then they
// wait for the toolkit's idle handler, which GLib's loop runs.
namespace GuiPump
{
// How long a test waits for an event (GuiWatchdog::WaitSeconds). Tests wait for the event with this limit; a shorter
// one belongs only to a wait whose end is not asserted.
constexpr int WaitLimitMs = static_cast<int>(GuiWatchdog::WaitSeconds * 1000);

// A fault after which nothing a test waits for comes (the program's page given up): a count that grows with each, and
// the last one's words. Set by the suites that can meet one.
struct Fault
{
    std::function<int()> count;
    std::function<std::string()> words;
};
inline Fault g_fault;
// The faults counted when the test began, or when it last said that it caused those met since.
inline int g_iFaultsAccepted = 0;

inline void AcceptFaults()
{
    g_iFaultsAccepted = g_fault.count ? g_fault.count() : 0;
}

// The wait's place (file and line, the caller's by default) is what the watchdog names should the test hang in it. A
// fault met since the test began, while the condition does not hold, ends the wait at once, false, and fails the test
// there with the fault's words, rather than at the limit: a fault that breaks what every test waits for ends each test
// at its first wait after it.
inline bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = WaitLimitMs, bool toolkitQueue = true,
                      const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    const GuiWatchdog::WaitingAt place(file, line);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        if (g_fault.count && g_fault.count() != g_iFaultsAccepted)
        {
            ADD_FAILURE_AT(file, line) << "the wait ended on a fault: " << g_fault.words();
            return false;
        }
        if (toolkitQueue && wxTheApp != nullptr)
        {
            wxTheApp->ProcessPendingEvents();
        }
        if (!g_main_context_iteration(nullptr, FALSE))
        {
            g_usleep(1000);
        }
    }
    return true;
}

// Runs the loop for a while: only where nothing is asserted of what it waited for (letting go of what a window
// closed left queued, a move of the pointer given time to be seen).
inline void Pump(int ms, bool toolkitQueue = true, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    PumpUntil([] { return false; }, ms, toolkitQueue, file, line);
}
} // namespace GuiPump
