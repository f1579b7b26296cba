// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Marks along the road from the program's start to a page shown in a pane, one line each on standard error, written
// only when the environment variable VELMORA_OPEN_TRACE is set and not empty. A line is the prefix "velmora-open: ",
// the monotonic clock in seconds and the step, so that a process that started the program (the benchmark program)
// can tell how long each step took; tests also wait for them. Nothing else reads them.
class CsOpenTrace
{
public:
    static constexpr const char* Variable = "VELMORA_OPEN_TRACE";
    static constexpr const char* Prefix = "velmora-open: ";
    // For tests of a program stuck in a long step: while the trace is on, the thread that marks the step this
    // variable names stays there for a minute after the mark; a worker whose reading is given up meanwhile (its
    // CsReadingStop requested) goes on at once, to its reading's next look at the stop.
    static constexpr const char* StallVariable = "VELMORA_OPEN_TRACE_STALL";
    // The same, but the thread goes on as soon as a signal ends the program: for tests of what a window thread kept
    // busy until the signal does with the events queued meanwhile.
    static constexpr const char* HoldVariable = "VELMORA_OPEN_TRACE_HOLD";

    // Reads the variables once; called by main while the process has one thread, as getenv is not safe beside a
    // setenv of another thread (GTK changes the environment as it starts, while workers mark steps). Later calls, and
    // the other members without it, use what the first read.
    static void ReadEnvironment();
    static bool IsOn();
    static void Mark(const char* step);
    // A step of a worker thread: written and stalled on as Mark's, but the window thread's observer is not called, as
    // it is set and cleared on the window thread while workers run; the workers' observer is.
    static void MarkFromWorker(const char* step);
    // The same only while still() holds, and in one order with InOrder's changes: a change made there before a step
    // is marked is seen by still(). FALSE when the step was not marked.
    static bool MarkFromWorkerIf(const char* step, const std::function<bool()>& still);
    static void InOrder(const std::function<void()>& change);
    // For tests that look at the program at a step: called with every step marked, on the marking thread, whether
    // the trace is on or not; an empty function stops it. Set while no step is marked.
    static void SetObserver(std::function<void(const char* step)> observer);
    // For tests that hold a worker at a step: called with every step a worker marks, on that worker, whether the trace
    // is on or not; an empty function stops it. It may be set and cleared while workers mark steps.
    static void SetWorkerObserver(std::function<void(const char* step)> observer);
};
