// SPDX-License-Identifier: MIT
#include "BenchTools.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (BenchTools::RunChildOperation(argc, argv, exitCode))
        return exitCode;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
