// SPDX-License-Identifier: MIT
#include "SignatureRuns.h"

#include "BenchTools.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Measures benchmark commands as separate processes and turns their runs into counters. Measure
// builds a command for each side and hands it to RunOnce, which goes through BenchTools::RunSelf
// to reach RunLimited, where the command is spawned, timed and ended at the limit. The result
// comes back through two files in the scratch folder, the report and the command's output beside
// it. Their names are fixed, so runs must follow one another and never overlap. Report then takes
// the combined figures of each side.
extern char** environ;

namespace SignatureRuns
{
namespace
{
constexpr const char* kOperation = "signature-limited";

int EnvironmentNumber(const char* name, int fallback)
{
    // An unset variable, text that is not a number, zero and negative values all give the
    // fallback.
    const char* text = std::getenv(name);
    const int value = text != nullptr ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

std::string BaseBuild()
{
    const char* text = std::getenv("VELMORA_BENCH_BASE_BUILD");
    return text != nullptr ? text : "";
}

// Runs the command (args: report file, limit in seconds, library folders or "-", the command) from this small
// process, so that the peak is the command's own; ends it at the limit. Writes "exit seconds peak over" to the report
// and the command's standard output beside it.
int RunLimited(const std::vector<std::string>& args)
{
    // Three fixed arguments and at least one word of command are needed, so argv[0] below exists.
    if (args.size() < 4)
    {
        return 2;
    }
    const std::string& report = args[0];
    const int limit = std::atoi(args[1].c_str());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        // An inherited LD_LIBRARY_PATH is dropped for every command, so only the folders passed in
        // args[2] can set it.
        if (std::string(*entry).rfind("LD_LIBRARY_PATH=", 0) != 0)
        {
            environment.emplace_back(*entry);
        }
    }
    if (args[2] != "-")
    {
        environment.push_back("LD_LIBRARY_PATH=" + args[2]);
    }
    // The pointers refer into the strings of environment, so they are taken only once that vector
    // is complete: a later push_back could move the strings and leave them dangling. The same
    // holds for command and argv.
    std::vector<char*> envp;
    for (std::string& entry : environment)
    {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> command(args.begin() + 3, args.end());
    std::vector<char*> argv;
    for (std::string& part : command)
    {
        argv.push_back(part.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string output = report + ".out";
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The clock starts before the spawn, so process creation and library loading count in the
    // time.
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        return 2;
    }
    int status = 0;
    rusage usage{};
    bool over = false;
    // With WNOHANG, wait4 returns 0 while the command still runs, and fills status and usage once
    // it has ended. The 2 ms sleep sets how finely the end is noticed.
    while (wait4(pid, &status, WNOHANG, &usage) == 0)
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(limit))
        {
            over = true;
            kill(pid, SIGKILL);
            // This wait blocks until the killed process is reaped, which also fills usage, so a
            // run ended at the limit still reports its peak.
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ofstream out(report, std::ios::trunc);
    // A command ended by a signal has no exit code and is written as -1. "0 1.25 20480 0" is a run
    // that exited with 0 after 1.25 s with a peak of 20480 KiB.
    out << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << " " << seconds << " " << usage.ru_maxrss << " "
        << (over ? 1 : 0) << "\n";
    return out ? 0 : 2;
}

// The comma expression registers RunLimited during static initialization, under the name RunOnce
// passes to RunSelf.
const bool g_Registered = (BenchTools::RegisterChildOperation(kOperation, RunLimited), true);

Run RunOnce(const std::vector<std::string>& command, const std::string& libraries)
{
    // Report reads the same variable with the same fallback for its text, so the two defaults must
    // agree.
    const int limit = EnvironmentNumber("VELMORA_BENCH_SIGNATURE_LIMIT", 60);
    const std::string report = BenchTools::ScratchFolder() + "/signature-run.txt";
    std::vector<std::string> args{report, std::to_string(limit), libraries.empty() ? "-" : libraries};
    args.insert(args.end(), command.begin(), command.end());
    Run run;
    if (BenchTools::RunSelf(kOperation, args).iExitCode != 0)
    {
        // The untouched Run has bRan false, which makes Measure mark the whole side as not run.
        return run;
    }
    int exitCode = -1;
    int over = 0;
    std::ifstream(report) >> exitCode >> run.dSeconds >> run.nPeakKiB >> over;
    run.bOverLimit = over != 0;
    // A run ended at the limit counts as run although its exit code is -1; a crash before the
    // limit gives -1 and does not.
    run.bRan = run.bOverLimit || exitCode == 0;
    std::ifstream output(report + ".out");
    // Empty output leaves iState at -99, which Report takes as no verdict.
    output >> run.iState >> run.iReason >> run.strLibrary;
    if (run.bOverLimit)
    {
        run.dSeconds = limit;
    }
    return run;
}

std::vector<std::string> Command(Side side, const std::string& file, bool load, const std::string& pem,
                                 std::string& libraries)
{
    const std::string base = BaseBuild();
    libraries.clear();
    if (side == Xmlsec1)
    {
        return {"xmlsec1", "--verify", "--pubkey-cert-pem", pem, "--enabled-reference-uris", "empty", file};
    }
    if (load)
    {
        return {side == Ours ? std::string(VELMORA_BENCH_LOAD) : base + "/bench/velmora_bench_load", file};
    }
    if (side == Base)
    {
        // Only this case sets the folders: the program stays this tree's and the loader finds the
        // base tree's libraries first.
        libraries = base + "/xml:" + base + "/platform";
    }
    return {VELMORA_BENCH_SIGNATURE, file};
}

const char* SideName(Side side)
{
    return side == Ours ? "ours" : side == Base ? "base" : "xmlsec1";
}
} // namespace

bool HasBase()
{
    return !BaseBuild().empty();
}

std::vector<Figures> Measure(const std::string& file, const std::vector<Side>& sides, bool load,
                             const std::string& certificatePem)
{
    std::vector<std::vector<Run>> runs(sides.size());
    for (int pair = 0; pair < EnvironmentNumber("VELMORA_BENCH_SIGNATURE_PAIRS", 3); ++pair)
    {
        // Each round runs every side once, so a slow spell of the machine is spread over the sides
        // rather than falling on one.
        for (std::size_t i = 0; i < sides.size(); ++i)
        {
            std::string libraries;
            const std::vector<std::string> command = Command(sides[i], file, load, certificatePem, libraries);
            runs[i].push_back(RunOnce(command, libraries));
        }
    }
    std::vector<Figures> figures(sides.size());
    for (std::size_t i = 0; i < sides.size(); ++i)
    {
        std::vector<double> seconds;
        Figures& f = figures[i];
        // Starts true because the loop combines with "and": one failed run makes it false.
        f.bRan = true;
        for (const Run& run : runs[i])
        {
            seconds.push_back(run.dSeconds);
            f.nPeakKiB = std::max(f.nPeakKiB, run.nPeakKiB);
            f.bOverLimit = f.bOverLimit || run.bOverLimit;
            f.iRunsOverLimit += run.bOverLimit ? 1 : 0;
            f.bRan = f.bRan && run.bRan;
            f.iState = run.iState;
            f.iReason = run.iReason;
            f.strLibrary = run.strLibrary;
        }
        f.lstSeconds = seconds;
        // Runs of 12 s, 14 s and one ended at a limit of 60 s give a median of 14, with bOverLimit
        // true and iRunsOverLimit 1.
        f.dSeconds = BenchTools::Median(seconds);
    }
    return figures;
}

// figures[i] belongs to sides[i], so both lists must have the same order and length, as Measure
// returns them.
void Report(benchmark::State& state, const std::string& row, const std::vector<Side>& sides,
            const std::vector<Figures>& figures)
{
    std::ostringstream line;
    line << row << ":";
    for (std::size_t i = 0; i < sides.size(); ++i)
    {
        const Figures& f = figures[i];
        const std::string name = SideName(sides[i]);
        if (!f.bRan)
        {
            // Returning here leaves the text line unprinted, even for sides already handled.
            state.SkipWithError((name + " did not run").c_str());
            return;
        }
        // The tree before is measured only when its own XML library ran.
        if (sides[i] == Base && !f.bOverLimit && !f.strLibrary.empty() && f.strLibrary.rfind(BaseBuild(), 0) != 0)
        {
            state.SkipWithError("the base run did not load the base tree's XML library");
            return;
        }
        state.counters[name + "_s"] = f.dSeconds;
        // The counter keeps the fraction while the text line divides whole numbers: 1536 KiB is
        // 1.5 here and 1 there.
        state.counters[name + "_peak_MiB"] = static_cast<double>(f.nPeakKiB) / 1024.0;
        state.counters[name + "_over_limit"] = f.bOverLimit ? 1 : 0;
        line << "  " << name << " " << f.dSeconds << " s";
        if (f.bOverLimit)
        {
            // A run ended at the limit: its time and peak are at least what is shown.
            line << " (" << f.iRunsOverLimit << " of " << f.lstSeconds.size() << " runs over "
                 << EnvironmentNumber("VELMORA_BENCH_SIGNATURE_LIMIT", 60) << " s; runs";
            for (double seconds : f.lstSeconds)
            {
                line << " " << seconds;
            }
            line << "), peak at least";
        }
        else
        {
            line << ",";
        }
        line << " " << f.nPeakKiB / 1024 << " MiB";
        // xmlsec1 is left out by side, since a word that is not a number in its output would be
        // read as state 0, not -99.
        if (sides[i] != Xmlsec1 && f.iState != -99)
        {
            state.counters[name + "_state"] = f.iState;
            state.counters[name + "_reason"] = f.iReason;
            line << " (state " << f.iState << ", reason " << f.iReason << ")";
        }
    }
    std::fprintf(stderr, "%s\n", line.str().c_str());
}
} // namespace SignatureRuns
