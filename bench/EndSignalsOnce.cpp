// SPDX-License-Identifier: MIT
// A stand-in for the program ended by a signal while its window thread is blocked for good: the program's own signal
// watchdog, a receiver on this (the window) thread, which has entered its loop, and a helper that works 5 ms every
// 100 ms, as the toolkit's and the browser's helpers do. Writes "ready" to standard output once all is in place; the
// watchdog ends it.
#include "viewer/app/CsEndSignals.h"

#include <unistd.h>

#include <chrono>
#include <thread>

int main()
{
    CsEndSignals::Install();
    CsEndSignals::SetReceiver([](int) {});
    CsEndSignals::LoopEntered();
    std::thread(
        []
        {
            for (;;)
            {
                volatile unsigned long done = 0;
                const auto start = std::chrono::steady_clock::now();
                while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(5))
                {
                    done = done + 1;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(95));
            }
        })
        .detach();
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, "ready\n", 6);
    for (;;)
    {
        pause();
    }
}
