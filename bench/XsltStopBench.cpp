// SPDX-License-Identifier: MIT
// Transformations side by side and stopped: a small invoice's report alone and while a 10,000-line invoice's report
// runs on another thread, beside xsltproc making the small report; and the time from a stop asked for in the middle
// of the long report to the end of its transformation, beside that report's whole time. Speed figures only: the
// tests prove the order (a short transformation ends while a long one is held, a stop gives no result).
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXsltStop.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
const char* const kStylesheet = R"xsl(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:i="http://isdoc.cz/namespace/2013" exclude-result-prefixes="i">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/i:Invoice">
    <html><body><h1><xsl:value-of select="i:ID"/></h1><table>
      <xsl:for-each select="i:InvoiceLines/i:InvoiceLine">
        <tr>
          <td><xsl:value-of select="i:ID"/></td>
          <td><xsl:value-of select="i:Item/i:Description"/></td>
          <td><xsl:value-of select="format-number(i:UnitPrice, '#,##0.00')"/></td>
          <td><xsl:value-of select="format-number(i:LineExtensionAmountTaxInclusive, '#,##0.00')"/></td>
        </tr>
      </xsl:for-each>
    </table></body></html>
  </xsl:template>
</xsl:stylesheet>
)xsl";

struct Inputs
{
    std::string strSmall;
    std::string strLong;
    std::string strStylesheet;
    Inputs()
    {
        const std::string& folder = BenchTools::ScratchFolder();
        strSmall = folder + "/stop-small-20.isdoc";
        strLong = folder + "/stop-long-10000.isdoc";
        strStylesheet = folder + "/stop-report.xsl";
        BenchTools::WriteFile(strSmall, InvoiceGenerator::Make602(20));
        BenchTools::WriteFile(strLong, InvoiceGenerator::Make602(10000));
        BenchTools::WriteFile(strStylesheet, kStylesheet);
    }
};

const Inputs& GetInputs()
{
    static Inputs inputs;
    return inputs;
}

CsXmlDocPtr Loaded(const std::string& path)
{
    CsXmlDocPtr doc(new CsXmlDoc(CString(path)));
    doc->Load();
    doc->SetConvertCodePage(0);
    doc->SetIndent(0);
    return doc;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The long report on a thread of its own, under a stop; ends when its transformation does.
class LongReport
{
public:
    LongReport() : m_pDoc(Loaded(GetInputs().strLong)), m_pStop(std::make_shared<CsXsltStop>())
    {
        m_pDoc->SetXsltStop(m_pStop);
        m_thread = std::thread(
            [this]()
            {
                m_bStarted = true;
                m_bGavePage = !m_pDoc->XsltTransform(CString(GetInputs().strStylesheet)).IsEmpty();
                m_ended = std::chrono::steady_clock::now();
                m_bEnded = true;
            });
        while (!m_bStarted)
        {
            std::this_thread::yield();
        }
    }
    ~LongReport() { Stop(); }

    bool IsRunning() const { return !m_bEnded; }
    // Seconds from the stop to the end of the transformation; 0 when it had ended before.
    double Stop()
    {
        if (!m_thread.joinable())
        {
            return 0;
        }
        const bool running = IsRunning();
        const auto asked = std::chrono::steady_clock::now();
        m_pStop->Request();
        m_thread.join();
        return running ? std::chrono::duration<double>(m_ended - asked).count() : 0;
    }
    bool GavePage() const { return m_bGavePage; }

private:
    CsXmlDocPtr m_pDoc;
    std::shared_ptr<CsXsltStop> m_pStop;
    std::thread m_thread;
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bEnded{false};
    std::atomic<bool> m_bGavePage{false};
    std::chrono::steady_clock::time_point m_ended;
};

// The small report made and turned into text; the time it takes.
double SmallReport(const CsXmlDocPtr& small)
{
    const auto start = std::chrono::steady_clock::now();
    const CString page = small->XsltTransform(CString(GetInputs().strStylesheet));
    benchmark::DoNotOptimize(page.GetString());
    return SecondsSince(start);
}

void BM_XsltSmallReport(benchmark::State& state, bool besideLong)
{
    const CsXmlDocPtr small = Loaded(GetInputs().strSmall);
    std::vector<double> times;
    int besideCount = 0;
    for (auto _ : state)
    {
        std::unique_ptr<LongReport> other;
        if (besideLong)
        {
            other = std::make_unique<LongReport>();
            // Well into its transformation: the long document is loaded already, and its report takes far longer.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const double seconds = SmallReport(small);
        besideCount += other && other->IsRunning() ? 1 : 0;
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    const BenchTools::ToolRun tool =
        BenchTools::RunTool({"xsltproc", "--nonet", "-o", BenchTools::ScratchFolder() + "/stop-small.html",
                             GetInputs().strStylesheet, GetInputs().strSmall});
    state.counters["median_ms"] = BenchTools::Median(times) * 1e3;
    state.counters["xsltproc_ms"] = tool.iExitCode == 0 ? tool.dSeconds * 1e3 : -1;
    if (besideLong)
    {
        // The share of runs in which the long report was still running when the small one had ended.
        state.counters["long_still_running"] = static_cast<double>(besideCount) / static_cast<double>(times.size());
    }
}

// From the stop to the end of the long report's transformation, asked for at a quarter of its whole time.
void BM_XsltStopToEnd(benchmark::State& state)
{
    double whole = 0;
    {
        const CsXmlDocPtr doc = Loaded(GetInputs().strLong);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(doc->XsltTransform(CString(GetInputs().strStylesheet)).GetString());
        whole = SecondsSince(start);
    }
    std::vector<double> times;
    int gavePage = 0;
    for (auto _ : state)
    {
        LongReport report;
        std::this_thread::sleep_for(std::chrono::duration<double>(whole / 4));
        const double seconds = report.Stop();
        gavePage += report.GavePage() ? 1 : 0;
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    state.counters["stop_to_end_ms"] = BenchTools::Median(times) * 1e3;
    state.counters["whole_ms"] = whole * 1e3;
    state.counters["gave_page"] = gavePage;
}

const int kBenchmarks = []
{
    benchmark::RegisterBenchmark("XsltSide/small_report/alone",
                                 [](benchmark::State& state) { BM_XsltSmallReport(state, false); })
        ->UseManualTime()
        ->Iterations(BenchTools::PairCount())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("XsltSide/small_report/beside_a_long_one",
                                 [](benchmark::State& state) { BM_XsltSmallReport(state, true); })
        ->UseManualTime()
        ->Iterations(BenchTools::PairCount())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("XsltSide/long_report/stop_to_end", BM_XsltStopToEnd)
        ->UseManualTime()
        ->Iterations(BenchTools::PairCount())
        ->Unit(benchmark::kMillisecond);
    return 0;
}();
} // namespace
