// SPDX-License-Identifier: MIT
#pragma once

// The GUI tests' limits, inside the CTest entry's (tests/CMakeLists.txt), from which the wrapper derives the
// process's. Each is far past what the slowest machine needs: the longest test (a page of 10,000 lines made and laid
// out twice) takes about 100 s on 8 cores at 2.1 GHz with three busy loops on each and CTest running twice as many
// tests as there are cores, its longest wait (one such page laid out) about 40 s; a machine three times as slow stays
// inside them.
namespace GuiLimits
{
// One wait for an event (GuiPump.h, the program's output in the tests that run it): inside a test's budget, so that a
// wait that runs out fails the test at its own line.
constexpr unsigned WaitSeconds = 240;
// One test, its fixture's set-up and tear-down included.
constexpr unsigned TestSeconds = 480;
// The whole process, when no wrapper gives its end (a test program run by hand).
constexpr unsigned DefaultProcessSeconds = 570;
} // namespace GuiLimits
