// SPDX-License-Identifier: MIT
#pragma once

// Marks along the road from the program's start to a page shown in a pane, one line each on standard error, written
// only when the environment variable VELMORA_OPEN_TRACE is set and not empty. A line is the prefix "velmora-open: ",
// the monotonic clock in seconds and the step, so that a process that started the program (the benchmark program)
// can tell how long each step took. Nothing else reads them.
class CsOpenTrace
{
public:
    static constexpr const char* Variable = "VELMORA_OPEN_TRACE";
    static constexpr const char* Prefix = "velmora-open: ";

    static bool IsOn();
    static void Mark(const char* step);
};
