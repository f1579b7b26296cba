// SPDX-License-Identifier: MIT
// Loading, schema validation, an XSLT report and the canonical digest of a 10,000-line invoice, each paired
// with the standard tool doing the same work on the same file in the same run: xmllint, xsltproc, and
// xmllint --c14n piped into sha256sum. Ratios are medians of the paired runs; peak memory is measured in
// a fresh process for both sides, ours in the small probe program (velmora_xml_probe).
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "XmlOperations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kInvoiceLines = 10000;

const char* const kReportStylesheet = R"xsl(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:i="http://isdoc.cz/namespace/2013" exclude-result-prefixes="i">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/i:Invoice">
    <html><head><title>Faktura <xsl:value-of select="i:ID"/></title></head><body>
      <h1>Faktura <xsl:value-of select="i:ID"/></h1>
      <p>Dodavatel: <xsl:value-of select="i:AccountingSupplierParty/i:Party/i:PartyName/i:Name"/></p>
      <p>Odběratel: <xsl:value-of select="i:AccountingCustomerParty/i:Party/i:PartyName/i:Name"/></p>
      <table>
        <tr><th>Č.</th><th>Popis</th><th>Množství</th><th>Cena</th><th>DPH %</th><th>Celkem</th></tr>
        <xsl:for-each select="i:InvoiceLines/i:InvoiceLine">
          <tr>
            <td><xsl:value-of select="i:ID"/></td>
            <td><xsl:value-of select="i:Item/i:Description"/><br/><small><xsl:value-of select="i:Note"/></small></td>
            <td><xsl:value-of select="i:InvoicedQuantity"/>&#160;<xsl:value-of select="i:InvoicedQuantity/@unitCode"/></td>
            <td><xsl:value-of select="format-number(i:UnitPrice, '#,##0.00')"/></td>
            <td><xsl:value-of select="i:ClassifiedTaxCategory/i:Percent"/></td>
            <td><xsl:value-of select="format-number(i:LineExtensionAmountTaxInclusive, '#,##0.00')"/></td>
          </tr>
        </xsl:for-each>
      </table>
      <p>Celkem k úhradě: <xsl:value-of select="format-number(i:LegalMonetaryTotal/i:PayableAmount, '#,##0.00')"/> Kč</p>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
)xsl";

struct Inputs
{
    std::string strInvoice;
    std::string strStylesheet;
    std::string strSchema;
    std::string strOutput;
    Inputs()
    {
        const std::string& folder = BenchTools::ScratchFolder();
        strInvoice = folder + "/invoice-10000.isdoc";
        strStylesheet = folder + "/report.xsl";
        strOutput = folder + "/report.html";
        strSchema = std::string(VELMORA_SHARED_DIR) + "/isdoc/schemas/6.0.2/isdoc-invoice-6.0.2.xsd";
        BenchTools::WriteFile(strInvoice, InvoiceGenerator::Make602(kInvoiceLines));
        BenchTools::WriteFile(strStylesheet, kReportStylesheet);
    }
};

const Inputs& GetInputs()
{
    static Inputs inputs;
    return inputs;
}

struct Operation
{
    const char* pszName;
    std::function<int(const std::vector<std::string>&)> ours;
    std::function<std::vector<std::string>()> ourArgs;
    std::function<std::vector<std::string>()> toolArgv;
};

const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> operations{
        {"load", XmlOperations::Load, [] { return std::vector<std::string>{GetInputs().strInvoice}; },
         [] { return std::vector<std::string>{"xmllint", "--noout", GetInputs().strInvoice}; }},
        {"schema", XmlOperations::SchemaValidation,
         [] { return std::vector<std::string>{GetInputs().strSchema, GetInputs().strInvoice}; },
         [] {
             return std::vector<std::string>{"xmllint", "--noout", "--schema", GetInputs().strSchema,
                                             GetInputs().strInvoice};
         }},
        {"xslt", XmlOperations::Xslt,
         [] {
             return std::vector<std::string>{GetInputs().strOutput, GetInputs().strStylesheet, GetInputs().strInvoice};
         },
         [] {
             return std::vector<std::string>{"xsltproc", "-o", GetInputs().strOutput, GetInputs().strStylesheet,
                                             GetInputs().strInvoice};
         }},
        {"c14n-hash", XmlOperations::Hash, [] { return std::vector<std::string>{GetInputs().strInvoice}; },
         [] {
             return std::vector<std::string>{"sh", "-c", "xmllint --c14n \"$0\" | sha256sum", GetInputs().strInvoice};
         }},
    };
    return operations;
}

// The probe program beside this one: it links only the XML library, so its peak memory is that of the
// operation and the library, as xmllint's is that of the operation and libxml2.
std::string ProbePath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "velmora_xml_probe").string();
}

// One paired run per iteration: ours in this process, then the tool, then ours as a process of its own
// (the probe). The reported time is ours in this process; the counters carry both medians, the median of
// the paired ratios (time_ratio in this process, process_time_ratio process against process) and both
// peak memories.
void PairedAgainstTool(benchmark::State& state, const Operation& operation)
{
    const std::vector<std::string> args = operation.ourArgs();
    const std::vector<std::string> toolArgv = operation.toolArgv();
    std::vector<std::string> probe{ProbePath(), operation.pszName};
    probe.insert(probe.end(), args.begin(), args.end());
    std::vector<double> ours, tool, ratios, processRatios;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int result = operation.ours(args);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        const BenchTools::ToolRun run = BenchTools::RunTool(toolArgv);
        if (result != 0 || run.iExitCode != 0)
        {
            state.SkipWithError("the operation or the tool failed");
            return;
        }
        // Ours again as a process of its own (the probe), as the tool runs: start-up and a cold heap included.
        const BenchTools::ToolRun ourProcess = BenchTools::RunTool(probe);
        if (ourProcess.iExitCode != 0)
        {
            state.SkipWithError("the probe failed");
            return;
        }
        ours.push_back(seconds);
        tool.push_back(run.dSeconds);
        ratios.push_back(seconds / run.dSeconds);
        processRatios.push_back(ourProcess.dSeconds / run.dSeconds);
    }
    std::vector<double> ourRss, toolRss;
    for (int i = 0; i < 3; ++i)
    {
        ourRss.push_back(static_cast<double>(BenchTools::PeakMemoryKiB(probe)));
        toolRss.push_back(static_cast<double>(BenchTools::PeakMemoryKiB(toolArgv)));
    }
    const double ourMemory = BenchTools::Median(ourRss);
    const double toolMemory = BenchTools::Median(toolRss);
    state.counters["ours_ms"] = BenchTools::Median(ours) * 1e3;
    state.counters["tool_ms"] = BenchTools::Median(tool) * 1e3;
    state.counters["time_ratio"] = BenchTools::Median(ratios);
    state.counters["process_time_ratio"] = BenchTools::Median(processRatios);
    state.counters["ours_MiB"] = ourMemory / 1024;
    state.counters["tool_MiB"] = toolMemory / 1024;
    state.counters["memory_ratio"] = toolMemory > 0 ? ourMemory / toolMemory : 0;
}

const int kBenchmarks = []
{
    for (const Operation& operation : Operations())
    {
        benchmark::RegisterBenchmark((std::string("Xml/") + operation.pszName + "/10000_lines").c_str(),
                                     [&operation](benchmark::State& state) { PairedAgainstTool(state, operation); })
            ->UseManualTime()
            ->Iterations(BenchTools::PairCount())
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();
} // namespace
