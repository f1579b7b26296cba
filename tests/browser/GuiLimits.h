// SPDX-License-Identifier: MIT
#pragma once

// The GUI tests' limits, inside the CTest entry's (tests/CMakeLists.txt), from which the wrapper derives the
// process's. Each is far past what a slow machine needs: on 8 cores at 2.1 GHz with three busy loops on each and CTest
// running twice as many tests as there are cores, the longest entry (a test that starts the program several times, or
// a suite of page prints) took about 220 s and a long page's test 180 s; a machine three times as slow stays inside
// them. They guard against a hang, not against a page that never comes: a page the program gives up ends a test's
// waits at once (GuiPump.h), so that a fault breaking every test's page costs each test about the page's own limit.
namespace GuiLimits
{
// One wait for an event (GuiPump.h, the program's output in the tests that run it): inside a test's budget, so that a
// wait that runs out fails the test at its own line.
constexpr unsigned WaitSeconds = 300;
// One test, its fixture's set-up and tear-down included.
constexpr unsigned TestSeconds = 720;
// The whole process, when no wrapper gives its end (a test program run by hand).
constexpr unsigned DefaultProcessSeconds = 870;
} // namespace GuiLimits
