// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Support for the toolkit tests that need a display (run under Xvfb): one wx application per process, a watchdog
// that ends a hung process, and an event pump with a deadline.
namespace ToolkitGui
{
// Starts wx once per process (logs to standard error, failed wx checks reported there, never in a dialog).
void EnsureStarted();
// Runs the event loop until the condition holds; false when the deadline passed first.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000);
void Pump(int ms);
} // namespace ToolkitGui
