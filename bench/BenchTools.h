// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// Helpers shared by the benchmarks: scratch files and the standard tools run beside our code.
namespace BenchTools
{
struct ToolRun
{
    double dSeconds = 0;   // wall time of the child process
    long nMaxRssKiB = 0;   // its peak resident set
    int iExitCode = -1;
};

// Runs argv[0] (looked up on PATH) with its arguments, standard output and error to /dev/null.
ToolRun RunTool(const std::vector<std::string>& argv);

// Peak resident set of this process so far, in KiB.
long SelfMaxRssKiB();

// A folder made with mkdtemp for the benchmark's generated inputs, removed at exit.
const std::string& ScratchFolder();

void WriteFile(const std::string& path, const std::string& content);
}
