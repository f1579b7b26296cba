// SPDX-License-Identifier: MIT
#pragma once

#include "tests/browser/GuiPump.h"

// The event pump of the viewer's GUI tests: the toolkit's pending events and GLib's (WebKit's) sources run
// until the condition holds or the time is up.
namespace AppGuiTest
{
using GuiPump::Pump;
using GuiPump::PumpUntil;
} // namespace AppGuiTest
