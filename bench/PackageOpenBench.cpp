// SPDX-License-Identifier: MIT
// A package whose directory is as costly to read as names allow: thousands of entries, each name as long as the
// library takes (1,024 bytes) and of some 500 parts. The library compares every name with every folder another name
// makes, so the directory must still be read in time and memory linear in its size. It is opened here beside
// `unzip -l` listing it (a process, so its time includes its start), run in turn. The memory the open adds is
// measured in a fresh process of this program, beside one that opens nothing. The same with Czech names of some 70
// parts, UTF-8 and flagged: made on Unix, which every reader the library models spells as the library does, and made
// on MS-DOS, as Java and .NET write them, which unzip spells otherwise, each name to be checked against the others
// and the folders they make in that spelling too; and in code page 852 without the flag, as Windows Explorer in Czech
// writes them, which every reader of a code page of a Czech or Slovak system spells in its own way, each spelling
// checked likewise.
#include "BenchTools.h"
#include "isdoc/io/CsZipHelper.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int DeepEntries = 2000;
constexpr const char* OpenOperation = "open-package";
constexpr const char* NoOperation = "open-nothing";

// How a package's names are marked: as minizip writes them (no flag, made on MS-DOS), or UTF-8 flagged and made on
// Unix or on MS-DOS.
enum class Names
{
    Plain,
    Utf8FromUnix,
    Utf8FromDos
};

// DeepEntries entries, each name of part repeated up to limit bytes.
std::string MakeDeepPackage(const std::string& file, const std::string& part, Names names, std::size_t limit = 1024)
{
    const std::string made = BenchTools::ScratchFolder() + "/" + file;
    zipFile zip = zipOpen64(made.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
    {
        return std::string();
    }
    bool ok = true;
    for (int i = 0; ok && i < DeepEntries; ++i)
    {
        char first[16];
        std::snprintf(first, sizeof first, "x%06d", i);
        std::string name = first;
        while (name.size() + 1 + part.size() <= limit)
        {
            name += "/" + part;
        }
        zip_fileinfo info{};
        const unsigned madeBy = names == Names::Utf8FromUnix ? (3u << 8) | 20 : 20;
        ok = (names != Names::Plain
                  ? zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0,
                                            -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 1u << 11, 0)
                  : zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0)) ==
                 ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok ? made : std::string();
}

const std::string& DeepPackage()
{
    static const std::string path = MakeDeepPackage("deep.isdocx", "a", Names::Plain);
    return path;
}

constexpr const char* CzechPart = "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD";

const std::string& CzechPackage()
{
    static const std::string path = MakeDeepPackage("czech.isdocx", CzechPart, Names::Utf8FromUnix);
    return path;
}

const std::string& CzechPackageFromDos()
{
    static const std::string path = MakeDeepPackage("czech-dos.isdocx", CzechPart, Names::Utf8FromDos);
    return path;
}

// The same part in code page 852: the library's reading of it (code page 437) takes 14 bytes of UTF-8 for its 9, and
// the names some 60 parts, within the 1,024 bytes the library takes of a name as it reads it.
constexpr const char* CzechPart852 = "\xA7lu\x9Cou\x9Fk\xEC";

const std::string& CzechPackageIn852()
{
    static const std::string path = MakeDeepPackage("czech-852.isdocx", CzechPart852, Names::Plain, 640);
    return path;
}

bool OpensWhole(const std::string& path)
{
    return CsZipHelper::CountZipEntries(CString(path.c_str()), TRUE) == DeepEntries;
}

const bool g_bRegistered = []
{
    BenchTools::RegisterChildOperation(OpenOperation, [](const std::vector<std::string>& args)
                                       { return args.size() == 1 && OpensWhole(args[0]) ? 0 : 1; });
    BenchTools::RegisterChildOperation(NoOperation, [](const std::vector<std::string>&) { return 0; });
    return true;
}();

void OpenPackage(benchmark::State& state, const std::string& path)
{
    if (path.empty())
    {
        state.SkipWithError("the package could not be made");
        return;
    }
    std::vector<double> ours, tool, ratios;
    for (auto _ : state)
    {
        const double start = BenchTools::MonotonicSeconds();
        const bool whole = OpensWhole(path);
        const double seconds = BenchTools::MonotonicSeconds() - start;
        const BenchTools::ToolRun toolRun = BenchTools::RunTool({"unzip", "-l", path});
        if (!whole || toolRun.iExitCode != 0)
        {
            state.SkipWithError(!whole ? "the package was not opened whole" : "unzip -l failed");
            return;
        }
        ours.push_back(seconds);
        tool.push_back(toolRun.dSeconds);
        ratios.push_back(seconds / toolRun.dSeconds);
    }
    state.counters["package_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["entries"] = DeepEntries;
    state.counters["ours_s"] = BenchTools::Median(ours);
    state.counters["unzip_s"] = BenchTools::Median(tool);
    state.counters["time_ratio"] = BenchTools::Median(ratios);
    state.counters["ours_added_MiB"] = static_cast<double>(BenchTools::SelfPeakMemoryKiB(OpenOperation, {path}) -
                                                           BenchTools::SelfPeakMemoryKiB(NoOperation, {})) /
                                       1024;
}

void BM_OpenPackageOfDeepNames(benchmark::State& state)
{
    OpenPackage(state, DeepPackage());
}

void BM_OpenPackageOfCzechNames(benchmark::State& state)
{
    OpenPackage(state, CzechPackage());
}

void BM_OpenPackageOfCzechNamesFromDos(benchmark::State& state)
{
    OpenPackage(state, CzechPackageFromDos());
}

void BM_OpenPackageOfCzechNamesIn852(benchmark::State& state)
{
    OpenPackage(state, CzechPackageIn852());
}
} // namespace

BENCHMARK(BM_OpenPackageOfDeepNames)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenPackageOfCzechNames)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenPackageOfCzechNamesFromDos)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenPackageOfCzechNamesIn852)->Unit(benchmark::kMillisecond)->Iterations(5);
