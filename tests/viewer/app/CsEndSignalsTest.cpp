// SPDX-License-Identifier: MIT
#include "viewer/app/CsEndSignals.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

// The watchdog's removal takes a folder with nested folders and files, and removes a link inside it without
// following it: what the link points at, outside the folder, stays.
TEST(CsEndSignalsTest, RemoveFolderTreeRemovesEverythingAndFollowsNoLink)
{
    const AppTest::ScratchFolder scratch;
    const std::string outside = scratch.Write("outside/kept.txt", "kept");
    const std::string folder = scratch.Path() + "/velmora-test";
    std::filesystem::create_directories(folder + "/a/b/c");
    for (int i = 0; i < 300; ++i)
    {
        scratch.Write("velmora-test/a/page-" + std::to_string(i) + ".html", "<p>page</p>");
    }
    scratch.Write("velmora-test/a/b/c/deep.txt", "deep");
    std::filesystem::create_directory_symlink(scratch.Path() + "/outside", folder + "/link");
    std::filesystem::create_symlink(outside, folder + "/a/file-link");

    EXPECT_TRUE(CsEndSignals::RemoveFolderTree(folder.c_str()));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder)));
    EXPECT_EQ("kept", AppTest::ReadFile(outside));
    EXPECT_TRUE(CsEndSignals::RemoveFolderTree(folder.c_str())) << "an absent folder is gone already";
}

namespace
{
// What the window thread of a child process does once the watchdog has handed it the signal.
enum class Window
{
    // Never turns its loop again: asleep in a long step.
    Blocked,
    // Blocked, waiting for a helper thread that works 5 ms every 100 ms, as the toolkit's and the browser's helpers
    // do; the helper lets it go on, to its normal exit, only well past the grace.
    BlockedBesideABurstyHelper,
    // The same, with a helper that works without a pause: a worker the window thread waits for.
    BlockedBesideABusyHelper,
    // The same, with a helper that beats in the window thread's stead.
    BlockedBesideABeatingHelper,
    // Turns its loop for two graces, then ends through its normal exit.
    TurnsThenExits,
    // Works in a long step (never turning its loop) for two graces, then ends through its normal exit.
    WorksThenExits,
    // Turns its loop for two graces, then never again.
    TurnsThenSticks,
    // Begins its normal exit at once, which then runs for two graces without a beat.
    SlowExit,
    // Waits for a worker's result that would come only well past the limit: the signal comes while it waits.
    WaitsForAWorker,
    // The signal comes before the receiver is set, while the thread starts up: it works for two graces, then sets
    // the receiver and ends through its normal exit.
    StartsUpThenExits,
    // The same, but it waits (for the display, the disk) through its two graces, without a sign of life.
    WaitsInItsStartUpThenExits,
    // The receiver is set, but the thread has entered no event loop yet when the signal comes: it waits for two
    // graces without a sign of life, then turns its loop and ends through its normal exit.
    AskedBeforeItsLoopThenExits,
    // The signal comes before the receiver is set, and the thread never sets one.
    StuckInItsStartUp,
};

std::atomic<bool> g_bAsked{false};

// A step of the child, written to the test through a pipe in the order taken.
void Mark(int fd, const char* step)
{
    const std::string line = std::string(step) + "\n";
    [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
}

void Work(std::chrono::milliseconds length)
{
    volatile unsigned long done = 0;
    for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < length;)
    {
        done = done + 1;
    }
}

// Runs in the forked child only; ends it with 0 through the "normal exit", or is ended by the watchdog.
[[noreturn]] void RunChild(Window window, const std::string& folder, int marks)
{
    const auto turning = std::chrono::milliseconds(2 * CsEndSignals::GraceMilliseconds);
    CsEndSignals::Install();
    CsEndSignals::SetPrivateFolder(folder.c_str());
    const bool signalledInStartUp = window == Window::StartsUpThenExits ||
                                    window == Window::WaitsInItsStartUpThenExits || window == Window::StuckInItsStartUp;
    if (signalledInStartUp)
    {
        raise(SIGTERM);
        if (window == Window::StuckInItsStartUp)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * CsEndSignals::LimitMilliseconds));
            Mark(marks, "not ended");
            _exit(99);
        }
        if (window == Window::StartsUpThenExits)
        {
            Work(turning);
        }
        else
        {
            std::this_thread::sleep_for(turning);
        }
    }
    std::promise<int> late;
    std::atomic<bool> waiting{false};
    if (window == Window::WaitsForAWorker)
    {
        // The signal comes once the thread is in its wait (or just before it, which gives the same end).
        std::thread(
            [&waiting]
            {
                while (!waiting)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                raise(SIGTERM);
            })
            .detach();
        std::thread(
            [&late]
            {
                Work(std::chrono::milliseconds(3 * CsEndSignals::LimitMilliseconds));
                late.set_value(1);
            })
            .detach();
    }
    CsEndSignals::SetReceiver([](int) { g_bAsked = true; });
    // The window thread runs its loops from here on, except in its start-up.
    if (!signalledInStartUp && window != Window::AskedBeforeItsLoopThenExits)
    {
        CsEndSignals::LoopEntered();
    }
    if (window == Window::WaitsForAWorker)
    {
        const std::future<int> result = late.get_future();
        waiting = true;
        if (!CsEndSignals::AwaitUnlessEnding(result))
        {
            Mark(marks, "wait given up");
        }
    }
    else if (!signalledInStartUp)
    {
        raise(SIGTERM);
    }
    while (!g_bAsked)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Mark(marks, "asked");
    // The helpers' rounds of 100 ms take two thirds of the limit: a watchdog that counted their work or their beats
    // would still be waiting when the window thread is let go.
    constexpr int rounds = CsEndSignals::LimitMilliseconds * 2 / 3 / 100;
    std::promise<void> helped;
    const auto help = [&helped](Window kind)
    {
        for (int round = 0; round < rounds; ++round)
        {
            if (kind == Window::BlockedBesideABurstyHelper)
            {
                Work(std::chrono::milliseconds(5));
                std::this_thread::sleep_for(std::chrono::milliseconds(95));
            }
            else if (kind == Window::BlockedBesideABusyHelper)
            {
                Work(std::chrono::milliseconds(100));
            }
            else
            {
                for (int beat = 0; beat < 20; ++beat)
                {
                    CsEndSignals::Beat();
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        }
        helped.set_value();
    };
    switch (window)
    {
    case Window::Blocked:
    case Window::TurnsThenSticks:
        if (window == Window::TurnsThenSticks)
        {
            for (const auto start = std::chrono::steady_clock::now();
                 std::chrono::steady_clock::now() - start < turning;)
            {
                CsEndSignals::Beat();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        // The watchdog's limit ends the process long before this.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * CsEndSignals::LimitMilliseconds));
        Mark(marks, "not ended");
        _exit(99);
    case Window::BlockedBesideABurstyHelper:
    case Window::BlockedBesideABusyHelper:
    case Window::BlockedBesideABeatingHelper:
        std::thread(help, window).detach();
        helped.get_future().wait();
        Mark(marks, "let go");
        break;
    case Window::TurnsThenExits:
        for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < turning;)
        {
            CsEndSignals::Beat();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        break;
    case Window::WorksThenExits:
        Work(turning);
        break;
    case Window::SlowExit:
        CsEndSignals::ExitBegun();
        Mark(marks, "exit begun");
        std::this_thread::sleep_for(turning);
        break;
    case Window::AskedBeforeItsLoopThenExits:
        std::this_thread::sleep_for(turning);
        CsEndSignals::LoopEntered();
        for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < turning;)
        {
            CsEndSignals::Beat();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        break;
    case Window::WaitsForAWorker:
    case Window::StartsUpThenExits:
    case Window::WaitsInItsStartUpThenExits:
    case Window::StuckInItsStartUp:
        break;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    Mark(marks, "normal exit");
    _exit(0);
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    for (ssize_t n = read(fd, buffer, sizeof buffer); n > 0; n = read(fd, buffer, sizeof buffer))
    {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}
} // namespace

// After a signal the watchdog waits, however long, for a window thread that still turns its loop or works, and for a
// normal exit that has begun; a window thread in its loops without a sign of life of its own for the grace, from the
// start or after a while, is ended with 128 + the signal, without its normal exit, and its private folder removed,
// however busy the process's other threads are and whatever they call. A wait for a worker's result through
// AwaitUnlessEnding gives the work up at the signal; a signal before the receiver is set is kept for it, and a window
// thread that has not entered its loop yet is not taken for stuck, however long it waits in its start-up: only the
// limit ends it. The children run side by side.
TEST(CsEndSignalsTest, TheWatchdogJudgesTheWindowThreadsOwnSignsOfLife)
{
    struct Case
    {
        const char* name;
        Window window;
        int status;
        // The child's steps in order.
        const char* marks;
        pid_t pid = 0;
        int fd = -1;
    };
    Case cases[] = {
        {"blocked alone", Window::Blocked, 128 + SIGTERM, "asked\n"},
        {"blocked beside a thread working now and then", Window::BlockedBesideABurstyHelper, 128 + SIGTERM, "asked\n"},
        {"blocked beside a thread working throughout", Window::BlockedBesideABusyHelper, 128 + SIGTERM, "asked\n"},
        {"blocked beside a thread that beats", Window::BlockedBesideABeatingHelper, 128 + SIGTERM, "asked\n"},
        {"turns, then exits", Window::TurnsThenExits, 0, "asked\nnormal exit\n"},
        {"works, then exits", Window::WorksThenExits, 0, "asked\nnormal exit\n"},
        {"turns, then sticks", Window::TurnsThenSticks, 128 + SIGTERM, "asked\n"},
        {"exits slowly", Window::SlowExit, 0, "asked\nexit begun\nnormal exit\n"},
        {"waits for a worker", Window::WaitsForAWorker, 0, "wait given up\nasked\nnormal exit\n"},
        {"starts up, then exits", Window::StartsUpThenExits, 0, "asked\nnormal exit\n"},
        {"waits in its start-up, then exits", Window::WaitsInItsStartUpThenExits, 0, "asked\nnormal exit\n"},
        {"asked before its loop, waits, then exits", Window::AskedBeforeItsLoopThenExits, 0, "asked\nnormal exit\n"},
        {"stuck in its start-up", Window::StuckInItsStartUp, 128 + SIGTERM, ""},
    };
    const AppTest::ScratchFolder scratch;
    for (Case& run : cases)
    {
        const std::string folder = scratch.Path() + "/" + run.name;
        scratch.Write(std::string(run.name) + "/page.html", "<p>page</p>");
        int fds[2];
        ASSERT_EQ(0, pipe(fds));
        run.pid = fork();
        ASSERT_GE(run.pid, 0);
        if (run.pid == 0)
        {
            close(fds[0]);
            RunChild(run.window, folder, fds[1]);
        }
        close(fds[1]);
        run.fd = fds[0];
    }
    for (const Case& run : cases)
    {
        SCOPED_TRACE(run.name);
        int status = 0;
        ASSERT_EQ(run.pid, waitpid(run.pid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(run.status, WEXITSTATUS(status));
        EXPECT_FALSE(std::filesystem::exists(scratch.Path() + "/" + run.name));
    }
    // Every child has ended: no write end of a pipe is left open.
    for (const Case& run : cases)
    {
        SCOPED_TRACE(run.name);
        EXPECT_EQ(run.marks, ReadAll(run.fd));
        close(run.fd);
    }
}
