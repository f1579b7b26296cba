// SPDX-License-Identifier: MIT
// The viewer's page: the report transformation of a large invoice beside xsltproc with the same template on the same
// file, and the program's whole road from start-up on a file to the rendered invoice in its window (needs a display:
// run the benchmark program under xvfb-run).
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "browser/CsWebBrowser.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsTempFolder.h"
#include "xml/CsXmlDoc.h"

#include <benchmark/benchmark.h>
#include <glib.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace
{
constexpr int Lines = 10000;

const std::string& LargeInvoice()
{
    static const std::string path = []
    {
        const std::string file = BenchTools::ScratchFolder() + "/viewer-10000.isdoc";
        BenchTools::WriteFile(file, InvoiceGenerator::Make602(Lines));
        return file;
    }();
    return path;
}

std::string ReportTemplate()
{
    return std::string(VELMORA_PROGRAM_DIR) + "/Xsl/QvnReport.xsl";
}

// Parsing the file, transforming it and serialising the page, as xsltproc does for its figure.
void BM_ViewerReportTransform(benchmark::State& state)
{
    const std::string file = LargeInvoice();
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        CsXmlDocPtr doc(new CsXmlDoc(CString(file)));
        doc->Load();
        doc->SetConvertCodePage(0);
        const CString page = doc->XsltTransform(CString(ReportTemplate()));
        bytes = static_cast<std::size_t>(page.GetLength());
        benchmark::DoNotOptimize(page.GetString());
    }
    const BenchTools::ToolRun tool = BenchTools::RunTool(
        {"xsltproc", "--nonet", "-o", BenchTools::ScratchFolder() + "/xsltproc-page.html", ReportTemplate(), file});
    state.counters["page_bytes"] = static_cast<double>(bytes);
    state.counters["xsltproc_s"] = tool.iExitCode == 0 ? tool.dSeconds : -1;
}
BENCHMARK(BM_ViewerReportTransform)->Unit(benchmark::kMillisecond)->Iterations(5);

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        wxTheApp->ProcessPendingEvents();
        if (!g_main_context_iteration(nullptr, FALSE))
        {
            g_usleep(500);
        }
    }
    return true;
}

// From the application object's start on a file to the rendered page loaded and laid out in the window's browser.
void BM_ViewerOpenToRenderedPage(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    static CsReaderApp* app = nullptr;
    static wxGUIEventLoop* loop = nullptr;
    if (app == nullptr)
    {
        CsReaderSettings::SetProgramFolder(VELMORA_PROGRAM_DIR);
        app = new CsReaderApp;
        wxApp::SetInstance(app);
        static int argc = 1;
        static char name[] = "velmora";
        static char* argv[] = {name, nullptr};
        if (!wxEntryStart(argc, argv))
        {
            state.SkipWithError("wx cannot start");
            return;
        }
        delete wxLog::SetActiveTarget(new wxLogStderr);
        loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(loop);
        app->SetMessageSink([](const CString&) {});
    }
    const std::string file = LargeInvoice();
    for (auto _ : state)
    {
        if (app->GetMainFrame() != nullptr)
        {
            app->GetMainFrame()->Destroy();
            PumpUntil([] { return false; }, 50);
        }
        const auto start = std::chrono::steady_clock::now();
        app->InitInstance(CString(file));
        CsISDOCView* pane = app->GetActiveChildFrame()->GetISDOCPane();
        const bool shown = pane != nullptr && PumpUntil(
                                                  [pane]
                                                  {
                                                      const CString url = pane->GetBrowser()->GetLocationURL();
                                                      return !pane->GetRenderedPage().IsEmpty() &&
                                                             url.Find(CsTempFolder::GetPath()) >= 0 &&
                                                             !pane->GetBrowser()->IsNavigating();
                                                  },
                                                  30000);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!shown)
        {
            state.SkipWithError("the page did not show");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ViewerOpenToRenderedPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace
