// SPDX-License-Identifier: MIT
#include "BenchTools.h"

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (BenchTools::RunChildOperation(argc, argv, exitCode))
        return exitCode;
    // A profile of its own, empty as a new user's: the settings, caches and data of whoever runs the benchmark would
    // change what the program shows and how fast.
    const std::string home = BenchTools::ScratchFolder() + "/profile";
    for (const char* folder : {"", "/config", "/cache", "/data"})
    {
        mkdir((home + folder).c_str(), 0700);
    }
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
