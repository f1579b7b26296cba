// SPDX-License-Identifier: MIT
#include "BenchTools.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts commands as child processes, measures their wall time and peak memory, and keeps the
// scratch folder that holds the generated files. RunTool does the spawning and waiting for the
// other runners. For a clean memory figure PeakMemoryKiB starts this same program with kChildFlag;
// there RunChildOperation passes control to MeasurePeak, which runs the real command and leaves
// its peak in a report file for the parent to read. Named operations must be registered before
// RunChildOperation is called, in the child as well, since it looks them up in its own map.
extern char** environ;

namespace BenchTools
{
ToolRun RunTool(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null; the pointers before it borrow the
    // strings of argv, which outlive the call.
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    ToolRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without a child there is nothing to wait for: the defaults go back, with exit code -1.
    if (rc != 0)
        return run;
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would mix in those waited for
    // earlier.
    wait4(pid, &status, 0, &usage);
    run.dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.nMaxRssKiB = usage.ru_maxrss;
    // A child ended by a signal has no exit code and reads as -1, like one that never started.
    run.iExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

long SelfMaxRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

namespace
{
struct Scratch
{
    std::string strPath;
    Scratch()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-bench-XXXXXX";
        // mkdtemp replaces the X's in place, so tmpl holds the real path afterwards.
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot create the scratch folder");
        strPath = tmpl;
    }
    ~Scratch()
    {
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(strPath, ec);
    }
};
}

const std::string& ScratchFolder()
{
    static Scratch scratch;
    return scratch.strPath;
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

namespace
{
std::map<std::string, ChildOperation>& ChildOperations()
{
    // Made at the first call, so a registration during static initialisation finds the map ready.
    static std::map<std::string, ChildOperation> operations;
    return operations;
}

constexpr const char* kChildFlag = "--child-operation";
constexpr const char* kMeasureOperation = "measure-peak";

std::string SelfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Runs the rest of the arguments and writes their peak resident set to the file named first.
int MeasurePeak(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return 2;
    const ToolRun run = RunTool(std::vector<std::string>(args.begin() + 1, args.end()));
    std::ofstream out(args[0], std::ios::trunc);
    // A failed command is reported as -1 in the file, while the helper itself still exits with 0.
    out << (run.iExitCode == 0 ? run.nMaxRssKiB : -1) << "\n";
    return out ? 0 : 2;
}
}

void RegisterChildOperation(const std::string& name, ChildOperation operation)
{
    ChildOperations()[name] = std::move(operation);
}

ToolRun RunSelf(const std::string& name, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{SelfPath(), kChildFlag, name};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv);
}

bool RunChildOperation(int argc, char** argv, int& exitCode)
{
    if (argc < 3 || std::string(argv[1]) != kChildFlag)
        return false;
    if (std::string(argv[2]) == kMeasureOperation)
    {
        exitCode = MeasurePeak(std::vector<std::string>(argv + 3, argv + argc));
        return true;
    }
    auto it = ChildOperations().find(argv[2]);
    // An unknown name gives 2. For "prog --child-operation name a b" the operation receives {a,
    // b}.
    exitCode = it == ChildOperations().end() ? 2 : it->second(std::vector<std::string>(argv + 3, argv + argc));
    return true;
}

long PeakMemoryKiB(const std::vector<std::string>& argv)
{
    const std::string report = ScratchFolder() + "/peak-memory.txt";
    std::vector<std::string> helper{SelfPath(), kChildFlag, kMeasureOperation, report};
    helper.insert(helper.end(), argv.begin(), argv.end());
    if (RunTool(helper).iExitCode != 0)
        return -1;
    std::ifstream in(report);
    long peak = -1;
    in >> peak;
    return peak;
}

long SelfPeakMemoryKiB(const std::string& name, const std::vector<std::string>& args)
{
    // The flag ends up on the command line twice: the helper takes the first with measure-peak and
    // the report path, and the process it starts takes the second with name.
    std::vector<std::string> argv{SelfPath(), kChildFlag, name};
    argv.insert(argv.end(), args.begin(), args.end());
    return PeakMemoryKiB(argv);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    // Sorted 1, 2, 3, 4 has mid 2 and gives (2 + 3) / 2 = 2.5; three values give the one at index
    // 1.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

int PairCount()
{
    const char* text = std::getenv("VELMORA_BENCH_PAIRS");
    // atoi gives 0 for text that is no number, so "abc", "0" and "-3" all fall back to 15, as an
    // unset variable does.
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 15;
}

double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
}
