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
    Stuck,
    // Turns its loop for two graces, then ends through its normal exit.
    TurnsThenExits,
    // Works in a long step (never turning its loop) for two graces, then ends through its normal exit.
    WorksThenExits,
    // Waits, blocked, for a worker that works for two graces, then ends through its normal exit.
    WaitsForAWorkerThenExits,
    // Turns its loop for two graces, then never again.
    TurnsThenSticks,
    // Begins its normal exit at once, which then runs for two graces without a beat.
    SlowExit,
};

std::atomic<bool> g_bAsked{false};

// Runs in the forked child only; ends it with 0 through the "normal exit", or is ended by the watchdog.
[[noreturn]] void RunChild(Window window, const std::string& folder)
{
    CsEndSignals::Install();
    CsEndSignals::SetReceiver([](int) { g_bAsked = true; });
    CsEndSignals::SetPrivateFolder(folder.c_str());
    raise(SIGTERM);
    while (!g_bAsked)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto turning = std::chrono::milliseconds(2 * CsEndSignals::GraceMilliseconds);
    if (window == Window::TurnsThenExits || window == Window::TurnsThenSticks)
    {
        for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < turning;)
        {
            CsEndSignals::Beat();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    const auto work = [turning]
    {
        volatile unsigned long done = 0;
        for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < turning;)
        {
            done = done + 1;
        }
    };
    if (window == Window::WorksThenExits)
    {
        work();
    }
    if (window == Window::WaitsForAWorkerThenExits)
    {
        std::thread(work).join();
    }
    if (window == Window::SlowExit)
    {
        CsEndSignals::ExitBegun();
        std::this_thread::sleep_for(turning);
    }
    if (window != Window::Stuck && window != Window::TurnsThenSticks)
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        _exit(0);
    }
    // Stuck: the watchdog's limit ends the process long before this.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * CsEndSignals::LimitMilliseconds));
    _exit(99);
}
} // namespace

// After a signal the watchdog waits, however long, for a window thread that still turns its loop, or works, or waits
// for a worker that works, and for a normal exit that has begun; a program without a sign of life for the grace,
// from the start or after a while, is ended with 128 + the signal and its private folder removed. The children run
// side by side.
TEST(CsEndSignalsTest, TheWatchdogWaitsForAWindowThreadThatShowsSignsOfLifeAndEndsAStuckOne)
{
    struct Case
    {
        const char* name;
        Window window;
        int status;
        pid_t pid = 0;
    };
    Case cases[] = {
        {"stuck", Window::Stuck, 128 + SIGTERM},
        {"turns, then exits", Window::TurnsThenExits, 0},
        {"works, then exits", Window::WorksThenExits, 0},
        {"waits for a worker, then exits", Window::WaitsForAWorkerThenExits, 0},
        {"turns, then sticks", Window::TurnsThenSticks, 128 + SIGTERM},
        {"slow normal exit", Window::SlowExit, 0},
    };
    const AppTest::ScratchFolder scratch;
    for (Case& run : cases)
    {
        const std::string folder = scratch.Path() + "/" + run.name;
        scratch.Write(std::string(run.name) + "/page.html", "<p>page</p>");
        run.pid = fork();
        ASSERT_GE(run.pid, 0);
        if (run.pid == 0)
        {
            RunChild(run.window, folder);
        }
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
}
