// SPDX-License-Identifier: MIT
#pragma once

#include <glib.h>
#include <wx/app.h>

#include <chrono>
#include <functional>

// The event pump of the GUI tests: GLib's sources (the toolkit's and WebKit's) run until the condition holds or the
// time is up. The toolkit's queued events are handed on at every round too, unless toolkitQueue is false: then they
// wait for the toolkit's idle handler, which GLib's loop runs.
namespace GuiPump
{
inline bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000, bool toolkitQueue = true)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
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

inline void Pump(int ms, bool toolkitQueue = true)
{
    PumpUntil([] { return false; }, ms, toolkitQueue);
}
} // namespace GuiPump
