// SPDX-License-Identifier: MIT
// Loading a generated 10,000-line ISDOC 6.0.2 invoice completely (recognise, validate against the version's
// schema, fill the model) beside `xmllint --noout --schema` with the same schema on the same file. Both sides
// are also timed and measured as fresh processes: velmora_bench_load (one load, then exit) and xmllint (the
// median of five runs; peak memory from one more run).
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
constexpr int TOOL_RUNS = 5;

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

std::string Schema()
{
    return std::string(VELMORA_SHARED_DIR) + "/isdoc/schemas/6.0.2/isdoc-invoice-6.0.2.xsd";
}

// The median wall time of several runs of a command, and its own peak memory from one more run.
struct ToolFigures
{
    double dSeconds = 0;
    long nPeakKiB = 0;
    bool bOk = false;
};

ToolFigures Measure(const std::vector<std::string>& argv)
{
    ToolFigures figures;
    std::vector<double> times;
    for (int i = 0; i < TOOL_RUNS; ++i)
    {
        const BenchTools::ToolRun run = BenchTools::RunTool(argv);
        if (run.iExitCode != 0)
        {
            return figures;
        }
        times.push_back(run.dSeconds);
    }
    figures.dSeconds = BenchTools::Median(times);
    figures.nPeakKiB = BenchTools::PeakMemoryKiB(argv);
    figures.bOk = figures.nPeakKiB > 0;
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

    const ToolFigures ours = Measure({VELMORA_BENCH_LOAD, file});
    const ToolFigures xmllint = Measure({"xmllint", "--noout", "--schema", Schema(), file});
    if (!ours.bOk || !xmllint.bOk)
    {
        state.SkipWithError(ours.bOk ? "xmllint refused the invoice" : "velmora_bench_load failed");
        return;
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    state.counters["ours_process_s"] = ours.dSeconds;
    state.counters["ours_peak_MiB"] = static_cast<double>(ours.nPeakKiB) / 1024.0;
    state.counters["xmllint_s"] = xmllint.dSeconds;
    state.counters["xmllint_peak_MiB"] = static_cast<double>(xmllint.nPeakKiB) / 1024.0;
    state.counters["time_ratio"] = ours.dSeconds / xmllint.dSeconds;
    state.counters["memory_ratio"] = static_cast<double>(ours.nPeakKiB) / static_cast<double>(xmllint.nPeakKiB);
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
