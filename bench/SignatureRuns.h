// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// The signature rows measured as fresh processes: this tree's velmora_bench_signature (or velmora_bench_load) beside
// the tree before it doing the same call on the same file, and beside the xmlsec1 command where it does the same
// work, run in turn. The tree before is the build folder VELMORA_BENCH_BASE_BUILD names (built the same way): its XML
// library runs under this tree's velmora_bench_signature (LD_LIBRARY_PATH), its own velmora_bench_load loads. Each run
// is ended at VELMORA_BENCH_SIGNATURE_LIMIT seconds (60 by default) and reported as "over" that; the number of runs of
// each is VELMORA_BENCH_SIGNATURE_PAIRS (3 by default).
namespace SignatureRuns
{
struct Run
{
    double dSeconds = 0;
    long nPeakKiB = 0;
    bool bOverLimit = false;
    bool bRan = false;
    // velmora_bench_signature's verdict and the XML library it ran on.
    int iState = -99;
    int iReason = -1;
    std::string strLibrary;
};

// The figures of one command over its runs: the median time (a run ended at the limit counting as the limit), each
// run's time, the largest peak, the last verdict.
struct Figures
{
    double dSeconds = 0;
    std::vector<double> lstSeconds;
    long nPeakKiB = 0;
    // Some run was ended at the limit.
    bool bOverLimit = false;
    int iRunsOverLimit = 0;
    bool bRan = false;
    int iState = -99;
    int iReason = -1;
    std::string strLibrary;
};

enum Side
{
    Ours,
    Base,
    Xmlsec1
};

// The signature report of the file, or its complete load (velmora_bench_load), or xmlsec1's verification with the
// certificate given as the key, of each side asked for, the sides in turn.
std::vector<Figures> Measure(const std::string& file, const std::vector<Side>& sides, bool load = false,
                             const std::string& certificatePem = std::string());
// The figures as the row's counters (seconds, MiB, verdicts; a run over the limit counts as the limit, flagged
// "<side>_over_limit"), and one line of text on standard error that says "over N s" where a run was ended.
void Report(benchmark::State& state, const std::string& row, const std::vector<Side>& sides,
            const std::vector<Figures>& figures);
// True when VELMORA_BENCH_BASE_BUILD names a build folder.
bool HasBase();
} // namespace SignatureRuns
