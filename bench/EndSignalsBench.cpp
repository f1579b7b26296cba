// SPDX-License-Identifier: MIT
// The signal watchdog alone: from SIGTERM to the end of a process whose window thread is blocked for good beside a
// helper that works now and then (velmora_bench_end, the program's own watchdog without the toolkit).
#include "BenchTools.h"

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace
{
// The time from the signal to the end in seconds, or a negative value when the stand-in did not start or was not
// ended by its watchdog (status 128 + SIGTERM).
double EndBlockedStandIn()
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char* argv[] = {const_cast<char*>(VELMORA_BENCH_END), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, VELMORA_BENCH_END, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char ready[6] = {};
    const bool started = spawned == 0 && read(fds[0], ready, sizeof ready) == static_cast<ssize_t>(sizeof ready);
    close(fds[0]);
    if (spawned != 0)
    {
        return -1;
    }
    const double signalled = BenchTools::MonotonicSeconds();
    kill(pid, started ? SIGTERM : SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = BenchTools::MonotonicSeconds() - signalled;
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM ? seconds : -1;
}

void BM_EndSignalsBlockedBesideAHelper(benchmark::State& state)
{
    for (auto _ : state)
    {
        const double seconds = EndBlockedStandIn();
        if (seconds < 0)
        {
            state.SkipWithError("the stand-in did not start or was not ended by its watchdog");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_EndSignalsBlockedBesideAHelper)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace
