// SPDX-License-Identifier: MIT
#pragma once

#include <glib.h>
#include <wx/app.h>

#include <chrono>
#include <functional>

// The event pump of the viewer's GUI tests: the toolkit's pending events and GLib's (WebKit's) sources run
// until the condition holds or the time is up.
namespace AppGuiTest
{
inline bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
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
        if (!g_main_context_iteration(nullptr, FALSE))
        {
            g_usleep(1000);
        }
    }
    return true;
}

inline void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}
} // namespace AppGuiTest
