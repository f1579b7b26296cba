// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

// Helpers shared by the benchmarks: scratch files and the standard tools run beside our code.
namespace BenchTools
{
struct ToolRun
{
    double dSeconds = 0;   // wall time of the child process
    // Its peak resident set as the kernel reports it. A child started straight from a large process
    // inherits that process's peak at exec, so use PeakMemoryKiB for memory figures.
    long nMaxRssKiB = 0;
    int iExitCode = -1;
};

// Runs argv[0] (looked up on PATH) with its arguments, standard output and error to /dev/null.
ToolRun RunTool(const std::vector<std::string>& argv);

// Peak resident set of this process so far, in KiB.
long SelfMaxRssKiB();

// A folder made with mkdtemp for the benchmark's generated inputs, removed at exit.
const std::string& ScratchFolder();

void WriteFile(const std::string& path, const std::string& content);

// Peak memory of our own code is measured in a fresh process, as the tool's is: a benchmark registers
// a named operation, and RunSelf starts this program again to run only that operation once.
using ChildOperation = std::function<int(const std::vector<std::string>& args)>;
void RegisterChildOperation(const std::string& name, ChildOperation operation);
ToolRun RunSelf(const std::string& name, const std::vector<std::string>& args);

// The peak resident set of argv run once, in KiB (-1 when it cannot be run). It is started from a small
// helper process of this program, so the figure is the command's own and not this process's peak.
long PeakMemoryKiB(const std::vector<std::string>& argv);
// The same for a registered child operation.
long SelfPeakMemoryKiB(const std::string& name, const std::vector<std::string>& args);
// Called by main: when argv asks for a child operation, runs it and gives its exit code.
bool RunChildOperation(int argc, char** argv, int& exitCode);

// The median of the values (0 for none).
double Median(std::vector<double> values);

// The number of paired runs of ours and the tool: VELMORA_BENCH_PAIRS, 15 by default.
int PairCount();

// CLOCK_MONOTONIC in seconds: the clock of the viewer's trace lines.
double MonotonicSeconds();
}
