// SPDX-License-Identifier: MIT
#pragma once

#include "tests/browser/GuiPump.h"
#include "tests/browser/GuiStart.h"

// Support for the toolkit tests that need a display (run under Xvfb): one wx application per process, a watchdog
// that ends a hung process, and an event pump with a deadline.
namespace ToolkitGui
{
inline void EnsureStarted()
{
    GuiStart::EnsureStarted("velmoratoolkit_tests");
}
using GuiPump::Pump;
using GuiPump::PumpUntil;
} // namespace ToolkitGui
