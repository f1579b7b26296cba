// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <future>

// How the program ends on SIGTERM, SIGINT and SIGHUP. The handler only writes the signal into a pipe; a watchdog
// thread reads it and asks the window thread to end through its normal exit (the receiver), then watches it. A
// signal that comes while the window thread starts up, before the receiver is set, is kept for it. While the window
// thread shows a sign of life, however slowly a busy machine lets it show or close its dialogs, it is waited for: it
// turns its loops (Beat), or it works (its own CPU time grows, in a long step). Once the normal exit has begun
// (ExitBegun), it is given up to the limit, and so is a window thread that has not entered its main loop yet (it is
// still starting). A window thread in its loops without a sign of life for the grace (blocked, or asleep in a long
// step), whatever the process's other threads do, or not ended by the limit, cannot be waited for: the watchdog
// removes the private folders whose paths were registered beforehand and ends the process with 128 + the signal.
// Later signals change nothing. The handler only sets a flag and writes to the pipe; the watchdog's removal
// allocates nothing and does not wait for a lock the window thread may hold. A window thread that waits for work of
// another thread waits through AwaitUnlessEnding, which gives the work up as soon as a signal has come: such a wait
// never stands between the signal and the normal exit.
class CsEndSignals
{
public:
    // How long the program may go without a sign of life, before its normal exit has begun, before it counts as
    // stuck.
    static constexpr int GraceMilliseconds = 3000;
    // How long after the first signal the process is ended whatever it is doing.
    static constexpr int LimitMilliseconds = 30000;

    // Installs the handlers and starts the watchdog; later calls do nothing. Called by main before anything else
    // makes a private folder or a thread, on the thread that runs the windows: a signal that comes before the
    // application has set its receiver is kept for it (the thread starts the toolkit) up to the limit.
    static void Install();
    // Called on the watchdog thread with the signal when one arrives; it must only hand the request to the window
    // thread. Null (the application's exit) says that the normal exit is under way, as ExitBegun does.
    using Receiver = void (*)(int signal);
    // Called on the window thread: the thread that sets a receiver is the one whose signs of life are watched.
    static void SetReceiver(Receiver receiver);
    // True once a signal has come that ends the program, on the thread the handler ran on at once, before the
    // signal is handed to the receiver.
    static bool IsEnding();
    // Called on the window thread once it has entered its main event loop: from then on, a window thread without a
    // sign of life for the grace counts as stuck. Calls from other threads count for nothing.
    static void LoopEntered();
    // Called on the window thread to wait for the result of work on another thread that the end can do without (a
    // reading or a page made ahead): true once the result is ready; false as soon as a signal has come, the result
    // not ready, when the caller drops the work rather than wait for it.
    template <class Result> static bool AwaitUnlessEnding(const std::future<Result>& result);
    // Called on the window thread from its loops while it ends the program: each call shows the watchdog that the
    // thread is not stuck. Calls from other threads count for nothing; allocates nothing.
    static void Beat();
    // Called on the window thread once every dialog and menu has let go and the normal exit is under way, or once
    // the start-up gives itself up for a signal: the watchdog no longer asks for beats, nor waits for a receiver, and
    // waits for the process's end up to the limit.
    static void ExitBegun();
    // The private folder the watchdog removes before it ends the process; an empty path or null forgets it.
    // Paths longer than the system's limit are not kept.
    static void SetPrivateFolder(const char* path);
    // The watchdog's removal of a folder with everything in it (without following links), usable where no memory
    // may be allocated; true when it is gone.
    static bool RemoveFolderTree(const char* path);

private:
    // How often a wait looks whether a signal has come: a future cannot be waited for together with another event.
    static constexpr std::chrono::milliseconds WaitSlice{20};
};

template <class Result> bool CsEndSignals::AwaitUnlessEnding(const std::future<Result>& result)
{
    while (result.wait_for(WaitSlice) != std::future_status::ready)
    {
        if (IsEnding())
        {
            return false;
        }
    }
    return true;
}
