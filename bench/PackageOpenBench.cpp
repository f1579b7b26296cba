// SPDX-License-Identifier: MIT
// A package whose directory is as costly to read as names allow: entries as many as the library takes, each name as
// long as it takes (1,024 bytes) and of some 500 parts. The library compares every name with every folder another name
// makes, so the directory must still be read in time and memory linear in its size. It is opened here beside
// `unzip -l` listing it (a process, so its time includes its start), run in turn. The memory the open adds is
// measured in a fresh process of this program, beside one that opens nothing. The same with Czech names of some 70
// parts, UTF-8 and flagged: made on Unix, which every reader the library models spells as the library does, and made
// on MS-DOS, as Java and .NET write them, which unzip spells otherwise, each name to be checked against the others
// and the folders they make in that spelling too; and in code page 852 without the flag, as Windows Explorer in Czech
// writes them, which every reader of a code page of a Czech or Slovak system spells in its own way, each spelling
// checked likewise.
//
// Then the cost shapes: the packages of the names that cost the open most for their bytes, each at the entry bound,
// and the shapes that once made the open quadratic or its memory grow with every reader's spelling of every name,
// past the bound now (names of the short-alias form by the thousand in one folder, without the UTF-8 flag and flagged
// in a zip64 archive, and names of four parts in code page 852, each as many as the old reports had). Each package
// holds a valid one-line invoice and its manifest, so that its complete load follows the open. Its complete load in
// this process is timed in turn with the yardstick's, the valid 10,000-line invoice's complete load: no package may
// cost more than one such load per 10 MB of package begun (budget_used is its share of that, at most 1). Then it is
// loaded by velmora_bench_load as a fresh process for its time and peak memory, beside `unzip -l` listing it; with
// VELMORA_BENCH_BASE naming another tree's build folder (the tree before a change, built the same way), that tree's
// velmora_bench_load loads the same file in turn. Each is run VELMORA_BENCH_OPEN_PAIRS times (3 by default).
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsPackageFile.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/CsZipHelper.h"
#include "xml/CsLibXml2Layer.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// Entries as many as the bound allows, beside the package's invoice and manifest.
int AtBound()
{
    return static_cast<int>(CsPackageLimits::GetMaxEntryCount()) - 2;
}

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

// Entries as many as the bound allows, each name of part repeated up to limit bytes.
std::string MakeDeepPackage(const std::string& file, const std::string& part, Names names, std::size_t limit = 1024)
{
    const std::string made = BenchTools::ScratchFolder() + "/" + file;
    zipFile zip = zipOpen64(made.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
    {
        return std::string();
    }
    bool ok = true;
    for (int i = 0; ok && i < AtBound(); ++i)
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
    return CsZipHelper::CountZipEntries(CString(path.c_str()), TRUE) == AtBound();
}

constexpr const char* PeakOfAnyOperation = "peak-of-any-exit";

const bool g_bRegistered = []
{
    BenchTools::RegisterChildOperation(OpenOperation, [](const std::vector<std::string>& args)
                                       { return args.size() == 1 && OpensWhole(args[0]) ? 0 : 1; });
    BenchTools::RegisterChildOperation(NoOperation, [](const std::vector<std::string>&) { return 0; });
    // The peak of a command that may refuse the package (exit status 1): written to the file named first.
    BenchTools::RegisterChildOperation(PeakOfAnyOperation,
                                       [](const std::vector<std::string>& args)
                                       {
                                           if (args.size() < 2)
                                           {
                                               return 2;
                                           }
                                           const BenchTools::ToolRun run = BenchTools::RunTool(
                                               std::vector<std::string>(args.begin() + 1, args.end()));
                                           std::ofstream out(args[0], std::ios::trunc);
                                           out << (run.iExitCode >= 0 ? run.nMaxRssKiB : -1) << "\n";
                                           return out ? 0 : 2;
                                       });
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
    state.counters["entries"] = AtBound();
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
// A package of a valid one-line invoice, its manifest and count more entries, stored and empty, named by nameOf; the
// names flagged UTF-8 or not (made on MS-DOS), with zip64 end records when asked (ZIP application note 4.3.14 to
// 4.3.16: minizip does not write them for many entries). Written here byte by byte.
std::string MakeShapePackage(const std::string& file, int count, const std::function<std::string(int)>& nameOf,
                             bool flagged, bool zip64)
{
    const std::string made = BenchTools::ScratchFolder() + "/" + file;
    if (std::filesystem::exists(made))
    {
        return made;
    }
    const auto le = [](std::string& out, std::uint64_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
        {
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    std::string body;
    std::string directory;
    std::uint64_t entries = 0;
    const auto add = [&](const std::string& name, const std::string& content)
    {
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
        const std::uint64_t offset = body.size();
        const unsigned flags = flagged ? 1u << 11 : 0;
        le(body, 0x04034b50, 4);
        le(body, 20, 2);
        le(body, flags, 2);
        le(body, 0, 2);
        le(body, 0, 4);
        le(body, crc, 4);
        le(body, content.size(), 4);
        le(body, content.size(), 4);
        le(body, name.size(), 2);
        le(body, 0, 2);
        body += name + content;
        le(directory, 0x02014b50, 4);
        le(directory, 20, 2);
        le(directory, 20, 2);
        le(directory, flags, 2);
        le(directory, 0, 2);
        le(directory, 0, 4);
        le(directory, crc, 4);
        le(directory, content.size(), 4);
        le(directory, content.size(), 4);
        le(directory, name.size(), 2);
        le(directory, 0, 2);
        le(directory, 0, 2);
        le(directory, 0, 2);
        le(directory, 0, 2);
        le(directory, 0x20, 4);
        le(directory, offset, 4);
        directory += name;
        ++entries;
    };
    add("faktura.isdoc", InvoiceGenerator::Make602(1));
    add("manifest.xml", "<?xml version=\"1.0\"?><manifest xmlns=\"http://isdoc.cz/namespace/2013/manifest\">"
                        "<maindocument filename=\"faktura.isdoc\"/></manifest>");
    for (int i = 0; i < count; ++i)
    {
        add(nameOf(i), "");
    }
    std::string end;
    const std::uint64_t directoryOffset = body.size();
    if (zip64)
    {
        le(end, 0x06064b50, 4);
        le(end, 44, 8);
        le(end, 45, 2);
        le(end, 45, 2);
        le(end, 0, 4);
        le(end, 0, 4);
        le(end, entries, 8);
        le(end, entries, 8);
        le(end, directory.size(), 8);
        le(end, directoryOffset, 8);
        le(end, 0x07064b50, 4);
        le(end, 0, 4);
        le(end, directoryOffset + directory.size(), 8);
        le(end, 1, 4);
    }
    le(end, 0x06054b50, 4);
    le(end, 0, 2);
    le(end, 0, 2);
    le(end, zip64 ? 0xFFFF : entries, 2);
    le(end, zip64 ? 0xFFFF : entries, 2);
    le(end, directory.size(), 4);
    le(end, directoryOffset, 4);
    le(end, 0, 2);
    BenchTools::WriteFile(made, body + directory + end);
    return made;
}

// The short-alias form, eight characters (six hexadecimal digits, "~1"), in a folder of their own: beside the invoice,
// whose name gets an alias, one of them might be that alias, and the package is refused.
std::string AliasName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "prilohy/%06X~1", static_cast<unsigned>(i));
    return name;
}

// Four parts of some 80 bytes of Czech in code page 852, the first numbered: some 700 bytes as the library reads them
// (code page 437).
std::string FourPartName(int i)
{
    std::string part;
    while (part.size() < 80)
    {
        part += CzechPart852;
    }
    char first[16];
    std::snprintf(first, sizeof first, "%06d", i);
    return first + part + "/" + part + "/" + part + "/" + part + ".pdf";
}

// Czech in code page 852 of some 70 parts, the part repeated (as MakeDeepPackage's names in 852).
std::string DeepCzechName(int i)
{
    char first[16];
    std::snprintf(first, sizeof first, "x%06d", i);
    std::string name = first;
    while (name.size() + 1 + std::strlen(CzechPart852) <= 640)
    {
        name += std::string("/") + CzechPart852;
    }
    return name;
}

// Bytes past ASCII drawn from the name's number: names whose bytes every page reads otherwise.
std::string HighBytes(std::mt19937& random, int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
    {
        bytes.push_back(static_cast<char>(std::uniform_int_distribution<int>(0x80, 0xFF)(random)));
    }
    return bytes;
}

// 46 parts of 8 such bytes, each part of others: no part's shape is made once for the rest.
std::string DeepDistinctName(int i)
{
    std::mt19937 random(static_cast<std::uint32_t>(i));
    std::string name = "x" + std::to_string(i);
    for (int part = 0; part < 46; ++part)
    {
        name += "/" + HighBytes(random, 8);
    }
    return name;
}

// Three parts of 120 such bytes.
std::string VariedName(int i)
{
    std::mt19937 random(static_cast<std::uint32_t>(i));
    return "x" + std::to_string(i) + "/" + HighBytes(random, 120) + "/" + HighBytes(random, 120) + "/" +
           HighBytes(random, 120) + ".pdf";
}

// Three parts of 95 CJK ideographs in UTF-8 without the flag: the library reads them as UTF-8, every single-byte page
// reads each byte, the multibyte pages pairs of them.
std::string CjkName(int i)
{
    std::mt19937 random(static_cast<std::uint32_t>(i));
    std::string name = "x" + std::to_string(i);
    for (int part = 0; part < 3; ++part)
    {
        name += "/";
        for (int c = 0; c < 95; ++c)
        {
            const unsigned ideograph =
                0x4E00 + static_cast<unsigned>(std::uniform_int_distribution<int>(0, 20000)(random));
            name.push_back(static_cast<char>(0xE0 | ideograph >> 12));
            name.push_back(static_cast<char>(0x80 | (ideograph >> 6 & 0x3F)));
            name.push_back(static_cast<char>(0x80 | (ideograph & 0x3F)));
        }
    }
    return name + ".pdf";
}

// Four parts of 40 pairs of bytes that the double-byte pages (GBK, UHC, Big5, the EUC pages) read as one character.
std::string DoubleByteName(int i)
{
    std::mt19937 random(static_cast<std::uint32_t>(i));
    std::string name = "x" + std::to_string(i);
    for (int part = 0; part < 4; ++part)
    {
        name += "/";
        for (int c = 0; c < 40; ++c)
        {
            name.push_back(static_cast<char>(std::uniform_int_distribution<int>(0xB0, 0xC8)(random)));
            name.push_back(static_cast<char>(std::uniform_int_distribution<int>(0xA1, 0xFE)(random)));
        }
    }
    return name;
}

// Two parts of a letter and 248 combining marks of two classes in turn (flagged UTF-8): a name whose key goes through
// the normalisation's tables, which reorder each mark.
std::string MarksName(int i)
{
    std::string run = "a";
    for (int mark = 0; mark < 248; ++mark)
    {
        run += mark % 2 != 0 ? "\xCC\x81" : "\xCC\x96";
    }
    return "x" + std::to_string(i) + "/" + run + "/" + run;
}

// Names that differ only in two bytes that most pages read as other characters than ASCII: one shape in most pages,
// to be told apart by their keys in each, within the budget of the bytes of the names.
std::string AlikeName(int i)
{
    return std::string("priloha-") + static_cast<char>(0xC0 + i % 32) + static_cast<char>(0xC0 + i / 32 % 32) +
           static_cast<char>(0xA0 + i / 1024 % 32) + ".pdf";
}

struct ProcessFigures
{
    std::vector<double> lstSeconds;
    long nPeakKiB = -1;
};

long PeakOfAny(const std::vector<std::string>& argv)
{
    const std::string report = BenchTools::ScratchFolder() + "/peak-of-any.txt";
    std::vector<std::string> args{report};
    args.insert(args.end(), argv.begin(), argv.end());
    if (BenchTools::RunSelf(PeakOfAnyOperation, args).iExitCode != 0)
    {
        return -1;
    }
    std::ifstream in(report);
    long peak = -1;
    in >> peak;
    return peak;
}

// The yardstick: the valid 10,000-line invoice, whose complete load every package's is held to.
const std::string& Yardstick()
{
    static const std::string path = []
    {
        const std::string file = BenchTools::ScratchFolder() + "/yardstick-10000.isdoc";
        BenchTools::WriteFile(file, InvoiceGenerator::Make602(10000));
        return file;
    }();
    return path;
}

// The complete load of a file in this process, in seconds; complete says whether it loaded whole.
double CompleteLoad(const std::string& path, bool& complete)
{
    const double start = BenchTools::MonotonicSeconds();
    const ISDOCRecognizedPackage loaded = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(path.c_str()));
    complete = loaded.m_bComplete;
    return BenchTools::MonotonicSeconds() - start;
}

// The package's complete load in this process beside the yardstick's, in turn; then loaded by this tree's
// velmora_bench_load and, with VELMORA_BENCH_BASE set, by that build's, in turn, as fresh processes, beside unzip -l.
void LoadShape(benchmark::State& state, const std::string& path)
{
    if (path.empty())
    {
        state.SkipWithError("the package could not be made");
        return;
    }
    const char* base = std::getenv("VELMORA_BENCH_BASE");
    const std::string baseLoader =
        base != nullptr && *base != '\0' ? std::string(base) + "/bench/velmora_bench_load" : std::string();
    const char* pairsText = std::getenv("VELMORA_BENCH_OPEN_PAIRS");
    const int pairs = pairsText != nullptr && std::atoi(pairsText) > 0 ? std::atoi(pairsText) : 3;
    bool accepted = false;
    CsLibXml2Layer::InitializeLibrary();
    for (auto _ : state)
    {
        const std::shared_ptr<CsPackageFile> file = CsPackageFile::Open(CString(path.c_str()));
        accepted = file->GetOpenRefusal() == CsPackageExtractor::prNone;
        if (!accepted)
        {
            state.SetLabel(std::string("refused: ") + file->GetOpenReason().GetString());
        }
    }
    // Once each first: what a process reads and makes once (its tables of the code pages) is not the package's.
    bool yardstickWhole = false;
    bool whole = false;
    CompleteLoad(Yardstick(), yardstickWhole);
    CompleteLoad(path, whole);
    if (!yardstickWhole)
    {
        CsLibXml2Layer::UninitializeLibrary();
        state.SkipWithError("the yardstick did not load");
        return;
    }
    std::vector<double> oursInProcess, yardstick, shares;
    ProcessFigures ours, theirs;
    std::vector<double> unzip;
    const double bytes = static_cast<double>(std::filesystem::file_size(path));
    const double loads = std::max(1.0, std::ceil(bytes / 10e6));
    for (int i = 0; i < pairs; ++i)
    {
        yardstick.push_back(CompleteLoad(Yardstick(), yardstickWhole));
        oursInProcess.push_back(CompleteLoad(path, whole));
        shares.push_back(oursInProcess.back() / (loads * yardstick.back()));
    }
    CsLibXml2Layer::UninitializeLibrary();
    for (int i = 0; i < pairs; ++i)
    {
        ours.lstSeconds.push_back(BenchTools::RunTool({VELMORA_BENCH_LOAD, path}).dSeconds);
        if (!baseLoader.empty())
        {
            theirs.lstSeconds.push_back(BenchTools::RunTool({baseLoader, path}).dSeconds);
        }
        unzip.push_back(BenchTools::RunTool({"unzip", "-l", path}).dSeconds);
    }
    ours.nPeakKiB = PeakOfAny({VELMORA_BENCH_LOAD, path});
    state.counters["package_MiB"] = bytes / 1024 / 1024;
    state.counters["accepted"] = accepted ? 1 : 0;
    state.counters["loaded_whole"] = whole ? 1 : 0;
    state.counters["ours_s"] = BenchTools::Median(oursInProcess);
    state.counters["yardstick_s"] = BenchTools::Median(yardstick);
    state.counters["budget_used"] = BenchTools::Median(shares);
    state.counters["ours_process_s"] = BenchTools::Median(ours.lstSeconds);
    state.counters["ours_peak_MiB"] = static_cast<double>(ours.nPeakKiB) / 1024;
    state.counters["unzip_l_s"] = BenchTools::Median(unzip);
    if (!baseLoader.empty())
    {
        theirs.nPeakKiB = PeakOfAny({baseLoader, path});
        state.counters["base_process_s"] = BenchTools::Median(theirs.lstSeconds);
        state.counters["base_peak_MiB"] = static_cast<double>(theirs.nPeakKiB) / 1024;
    }
}

void BM_LoadPackageOfAliasNames_16000(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("alias-16000.isdocx", 16000, AliasName, false, false));
}

void BM_LoadPackageOfAliasNames_32000(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("alias-32000.isdocx", 32000, AliasName, false, false));
}

void BM_LoadPackageOfAliasNames_131072Zip64Flagged(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("alias-131072.isdocx", 131072, AliasName, true, true));
}

void BM_LoadPackageOfFourPartNames_65534(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("four-parts-65534.isdocx", 65534, FourPartName, false, true));
}

void BM_LoadPackageAtBoundOfAliasNames(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("alias-bound.isdocx", AtBound(), AliasName, false, false));
}

void BM_LoadPackageAtBoundOfFourPartNames(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("four-parts-bound.isdocx", AtBound(), FourPartName, false, false));
}

void BM_LoadPackageAtBoundOfDeepCzechNames(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("deep-czech-bound.isdocx", AtBound(), DeepCzechName, false, false));
}

void BM_LoadPackageAtBoundOfDeepDistinctBytes(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("deep-distinct-bound.isdocx", AtBound(), DeepDistinctName, false, false));
}

void BM_LoadPackageAtBoundOfVariedBytes(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("varied-bound.isdocx", AtBound(), VariedName, false, false));
}

void BM_LoadPackageAtBoundOfCjkUtf8Unflagged(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("cjk-bound.isdocx", AtBound(), CjkName, false, false));
}

void BM_LoadPackageAtBoundOfDoubleBytePairs(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("double-byte-bound.isdocx", AtBound(), DoubleByteName, false, false));
}

void BM_LoadPackageAtBoundOfMarksFlagged(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("marks-bound.isdocx", AtBound(), MarksName, true, false));
}

void BM_LoadPackageAtBoundOfAlikeNames(benchmark::State& state)
{
    LoadShape(state, MakeShapePackage("alike-bound.isdocx", AtBound(), AlikeName, false, false));
}
} // namespace

BENCHMARK(BM_LoadPackageOfAliasNames_16000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageOfAliasNames_32000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageOfAliasNames_131072Zip64Flagged)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageOfFourPartNames_65534)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageAtBoundOfAliasNames)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageAtBoundOfFourPartNames)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageAtBoundOfDeepCzechNames)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageAtBoundOfDeepDistinctBytes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageAtBoundOfVariedBytes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageAtBoundOfCjkUtf8Unflagged)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageAtBoundOfDoubleBytePairs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageAtBoundOfMarksFlagged)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackageAtBoundOfAlikeNames)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenPackageOfDeepNames)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenPackageOfCzechNames)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenPackageOfCzechNamesFromDos)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenPackageOfCzechNamesIn852)->Unit(benchmark::kMillisecond)->Iterations(5);
