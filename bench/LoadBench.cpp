// SPDX-License-Identifier: MIT
// Loading a generated 10,000-line ISDOC 6.0.2 invoice completely (recognise, validate against the version's
// schema, fill the model) beside `xmllint --noout --schema` with the same schema on the same file. Both sides
// are also timed and measured as fresh processes: velmora_bench_load (one load, then exit) and xmllint, run
// in turn (VELMORA_BENCH_PAIRS pairs), so that both see the same moments of a shared machine; peak memory
// from one more run of each.
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "xml/CsLibXml2Layer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int LINE_COUNT = 10000;

const std::string& LargeInvoice()
{
    static const std::string path = []
    {
        const std::string file = BenchTools::ScratchFolder() + "/load-10000.isdoc";
        BenchTools::WriteFile(file, InvoiceGenerator::Make602(LINE_COUNT));
        return file;
    }();
    return path;
}

// The generated one-line invoice with 50,000 empty InvoiceLine elements (0.7 MB): two schema errors each, 100,000 in
// all. Its check keeps the first errors, counts on to its bound and stops; once it ran to the end and kept every one.
const std::string& BrokenInvoice()
{
    static const std::string path = []
    {
        std::string text = InvoiceGenerator::Make602(1);
        std::string empty;
        for (int i = 0; i < 50000; ++i)
        {
            empty += "<InvoiceLine/>\n";
        }
        text.insert(text.find("</InvoiceLines>"), empty);
        const std::string file = BenchTools::ScratchFolder() + "/load-50000-empty-lines.isdoc";
        BenchTools::WriteFile(file, text);
        return file;
    }();
    return path;
}

std::string Schema()
{
    return std::string(VELMORA_SHARED_DIR) + "/isdoc/schemas/6.0.2/isdoc-invoice-6.0.2.xsd";
}

// Both commands run in turn: the medians of their wall times, the median of the paired ratios (ours / the
// tool's) and each one's peak memory from one more run.
struct PairedFigures
{
    double dOurSeconds = 0;
    double dToolSeconds = 0;
    double dTimeRatio = 0;
    long nOurPeakKiB = 0;
    long nToolPeakKiB = 0;
    bool bOursOk = false;
    bool bToolOk = false;
};

PairedFigures MeasurePairs(const std::vector<std::string>& ours, const std::vector<std::string>& tool)
{
    PairedFigures figures;
    std::vector<double> ourTimes, toolTimes, ratios;
    for (int i = 0; i < BenchTools::PairCount(); ++i)
    {
        const BenchTools::ToolRun ourRun = BenchTools::RunTool(ours);
        const BenchTools::ToolRun toolRun = BenchTools::RunTool(tool);
        if (ourRun.iExitCode != 0 || toolRun.iExitCode != 0)
        {
            figures.bToolOk = toolRun.iExitCode == 0;
            return figures;
        }
        ourTimes.push_back(ourRun.dSeconds);
        toolTimes.push_back(toolRun.dSeconds);
        ratios.push_back(ourRun.dSeconds / toolRun.dSeconds);
    }
    figures.dOurSeconds = BenchTools::Median(ourTimes);
    figures.dToolSeconds = BenchTools::Median(toolTimes);
    figures.dTimeRatio = BenchTools::Median(ratios);
    figures.nOurPeakKiB = BenchTools::PeakMemoryKiB(ours);
    figures.nToolPeakKiB = BenchTools::PeakMemoryKiB(tool);
    figures.bOursOk = figures.nOurPeakKiB > 0;
    figures.bToolOk = figures.nToolPeakKiB > 0;
    return figures;
}

// In this process, with the XML layer kept up as the program keeps it; the counters carry the fresh-process
// figures of both sides and the ratios (ours / xmllint's).
void BM_LoadISDOCDocumentComplete(benchmark::State& state)
{
    const std::string& file = LargeInvoice();
    CsLibXml2Layer::InitializeLibrary();
    for (auto _ : state)
    {
        const ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(file));
        if (!package.m_bComplete)
        {
            state.SkipWithError("the invoice did not load");
            break;
        }
        benchmark::DoNotOptimize(package.m_pDocument.Ptr());
    }
    CsLibXml2Layer::UninitializeLibrary();

    const PairedFigures figures =
        MeasurePairs({VELMORA_BENCH_LOAD, file}, {"xmllint", "--noout", "--schema", Schema(), file});
    if (!figures.bOursOk || !figures.bToolOk)
    {
        state.SkipWithError(figures.bToolOk ? "velmora_bench_load failed" : "xmllint refused the invoice");
        return;
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    state.counters["ours_process_s"] = figures.dOurSeconds;
    state.counters["ours_peak_MiB"] = static_cast<double>(figures.nOurPeakKiB) / 1024.0;
    state.counters["xmllint_s"] = figures.dToolSeconds;
    state.counters["xmllint_peak_MiB"] = static_cast<double>(figures.nToolPeakKiB) / 1024.0;
    state.counters["time_ratio"] = figures.dTimeRatio;
    state.counters["memory_ratio"] =
        static_cast<double>(figures.nOurPeakKiB) / static_cast<double>(figures.nToolPeakKiB);
}

// The broken invoice through the complete load, refused with its first errors; beside the valid 10,000-line invoice's
// row, which it should not exceed.
void BM_LoadISDOCDocumentComplete_50000EmptyLines(benchmark::State& state)
{
    const std::string& file = BrokenInvoice();
    CsLibXml2Layer::InitializeLibrary();
    int kept = 0;
    int further = 0;
    for (auto _ : state)
    {
        const ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(file));
        if (package.m_bComplete || package.m_SchemaErrors.GetCount() == 0)
        {
            state.SkipWithError("the broken invoice was not refused by its schema");
            break;
        }
        kept = static_cast<int>(package.m_SchemaErrors.GetCount());
        further = package.m_iFurtherSchemaErrors;
    }
    CsLibXml2Layer::UninitializeLibrary();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    state.counters["errors_kept"] = kept;
    state.counters["errors_further"] = further;
}

// xmllint on the broken invoice: it reports every one of its 100,000 errors (exit code 3, which is its verdict here).
void BM_XmllintSchemaValidate_50000EmptyLines(benchmark::State& state)
{
    const std::string& file = BrokenInvoice();
    for (auto _ : state)
    {
        const BenchTools::ToolRun run = BenchTools::RunTool({"xmllint", "--noout", "--schema", Schema(), file});
        if (run.iExitCode != 3)
        {
            state.SkipWithError("xmllint did not refuse the broken invoice");
            break;
        }
        state.SetIterationTime(run.dSeconds);
    }
}

// xmllint alone, each iteration one run of the command, for a row beside ours.
void BM_XmllintSchemaValidate(benchmark::State& state)
{
    const std::string& file = LargeInvoice();
    for (auto _ : state)
    {
        const BenchTools::ToolRun run = BenchTools::RunTool({"xmllint", "--noout", "--schema", Schema(), file});
        if (run.iExitCode != 0)
        {
            state.SkipWithError("xmllint refused the invoice");
            break;
        }
        state.SetIterationTime(run.dSeconds);
    }
}
} // namespace

BENCHMARK(BM_LoadISDOCDocumentComplete)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_XmllintSchemaValidate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_LoadISDOCDocumentComplete_50000EmptyLines)->Unit(benchmark::kMillisecond)->Iterations(5);
// xmllint takes some ten seconds on it: one run.
BENCHMARK(BM_XmllintSchemaValidate_50000EmptyLines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
