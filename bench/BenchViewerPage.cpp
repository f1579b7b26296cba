// SPDX-License-Identifier: MIT
// The viewer's page: the report transformation of a large invoice beside xsltproc with the same template on the same
// file, and the program's whole road from start-up on a file to the rendered invoice loaded in its window (needs a
// display: run the benchmark program under xvfb-run). That road is measured twice: in a fresh velmora process started
// on the file, as a user starts it, and inside this process from the application object's start, which leaves out
// the toolkit's start and, after the first iteration, the browser processes' start.
#include "BenchTools.h"
#include "InvoiceGenerator.h"
#include "ScreenPaint.h"
#include "browser/CsWebBrowser.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderLanguage.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/ReaderCommandIds.h"
#include "xml/CsXmlDoc.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

// An invoice of the lines given, written once: the large invoice for its number of lines.
std::string InvoiceOfLines(int lines)
{
    if (lines == Lines)
    {
        return LargeInvoice();
    }
    const std::string file = BenchTools::ScratchFolder() + "/viewer-" + std::to_string(lines) + ".isdoc";
    std::ifstream written(file);
    if (!written)
    {
        BenchTools::WriteFile(file, InvoiceGenerator::Make602(lines));
    }
    return file;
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

// The XML source page's text of the large invoice, made by the reader from the document it holds (its text written
// indented, then escaped and coloured), beside xmllint --format reading and writing the same file indented.
void BM_ViewerSourcePageText(benchmark::State& state)
{
    CsReaderSettings::SetProgramFolder(VELMORA_PROGRAM_DIR);
    CsLectorix reader(std::make_shared<CsReaderSettings>());
    if (!reader.Open(CString(LargeInvoice())).IsOk())
    {
        state.SkipWithError("the invoice did not open");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        const CString page = reader.BuildSourcePage();
        bytes = static_cast<std::size_t>(page.GetLength());
        benchmark::DoNotOptimize(page.GetString());
    }
    const BenchTools::ToolRun tool =
        BenchTools::RunTool({"xmllint", "--nonet", "--format", "--output",
                             BenchTools::ScratchFolder() + "/xmllint-source.xml", LargeInvoice()});
    state.counters["page_bytes"] = static_cast<double>(bytes);
    state.counters["xmllint_s"] = tool.iExitCode == 0 ? tool.dSeconds : -1;
}
BENCHMARK(BM_ViewerSourcePageText)->Unit(benchmark::kMillisecond)->Iterations(5);

// A small invoice's report page made ahead on a worker, as the program makes it, alone and right after the report and
// source pages of the 10,000-line invoice were ordered and dropped (at once, or 100 or 400 ms into their work): a
// dropped page's transformation is stopped and its result never turned into text, so the small page should take about
// as long as alone. The tests prove the order; these rows keep the figures.
void BM_ViewerSmallPageAfterDroppedLong(benchmark::State& state)
{
    CsReaderSettings::SetProgramFolder(VELMORA_PROGRAM_DIR);
    const CsReaderSettings settings;
    static const std::string small = []
    {
        const std::string file = BenchTools::ScratchFolder() + "/viewer-20.isdoc";
        BenchTools::WriteFile(file, InvoiceGenerator::Make602(20));
        return file;
    }();
    const CsDocumentBytes smallBytes = CsLectorix::ReadDocumentBytes(CString(small));
    const CsDocumentBytes longBytes = CsLectorix::ReadDocumentBytes(CString(LargeInvoice()));
    const int waited = static_cast<int>(state.range(0));
    std::vector<double> times;
    for (auto _ : state)
    {
        // The workers dropped in the iteration before have ended.
        while (CsLectorix::GetRunningWorkers() > 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (waited >= 0)
        {
            CsPageOrder page =
                CsLectorix::PreparePage(CString(LargeInvoice()), longBytes, settings, CsReaderLanguage::Czech);
            CsSourceOrder source = CsLectorix::PrepareSourcePage(CString(LargeInvoice()), longBytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(waited));
        }
        const auto start = std::chrono::steady_clock::now();
        CsPageOrder order = CsLectorix::PreparePage(CString(small), smallBytes, settings, CsReaderLanguage::Czech);
        const CString html = order.page.get().strHtml;
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.SetIterationTime(times.back());
        if (html.IsEmpty())
        {
            state.SkipWithError("the small page was not made");
            return;
        }
    }
    state.counters["median_ms"] = BenchTools::Median(times) * 1e3;
}
BENCHMARK(BM_ViewerSmallPageAfterDroppedLong)
    ->ArgName("dropped_after_ms")
    ->Arg(-1) // alone: nothing dropped
    ->Arg(0)
    ->Arg(100)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// The report page's accent colour (its heading rule and the line table's head), which nothing else on the screen
// uses: the page counts as painted once this many pixels of it show.
constexpr unsigned ReportAccentColour = 0x0f3d68;
constexpr long ReportAccentPixels = 800;

// One start of the program on a file, timed by the trace lines it writes to standard error and by watching the screen:
// each step's time after the start, and whether the invoice pane loaded its page.
struct ProgramRun
{
    bool bLoaded = false;
    std::map<std::string, double> steps; // first time of each step, in seconds after the start
    // Whether the step the run waited for, other than the loaded page, came.
    bool bReady = false;
    // From the SIGTERM that ends the run to the process's end, in seconds, and whether it left through its normal
    // exit (status 0) or was ended by the signal watchdog (128 + SIGTERM).
    double endSeconds = 0;
    bool bNormalEnd = false;
    bool bWatchdogEnd = false;
};

// The step of a trace line without what varies between runs (the page's address).
std::string StepName(const std::string& step)
{
    const std::size_t address = step.find("://");
    const std::size_t space = address == std::string::npos ? std::string::npos : step.rfind(' ', address);
    return space == std::string::npos ? step : step.substr(0, space);
}

// Starts the program on the file with its own settings, cache and temporary folders under home and the extra
// environment settings, reads its trace lines until the invoice pane has loaded a page of the program's own, or until
// the trace step readyStep when one is given (or the time is up), then ends it with SIGTERM, after beforeEnd, when
// given, has looked at the process.
ProgramRun RunProgram(const std::string& program, const std::string& file, const std::string& home, int timeoutMs,
                      const std::vector<std::string>& extraSettings = {}, const char* readyStep = nullptr,
                      const std::function<void(pid_t)>& beforeEnd = nullptr)
{
    ProgramRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
    {
        return run;
    }
    std::vector<std::string> settings = {std::string(CsOpenTrace::Variable) + "=1",
                                         "XDG_CONFIG_HOME=" + home + "/config", "XDG_CACHE_HOME=" + home + "/cache",
                                         "XDG_DATA_HOME=" + home + "/data", "TMPDIR=" + home + "/tmp"};
    settings.insert(settings.end(), extraSettings.begin(), extraSettings.end());
    std::vector<char*> env;
    for (std::string& setting : settings)
    {
        env.push_back(setting.data());
    }
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string name = std::string(*variable).substr(0, std::string(*variable).find('='));
        if (name != CsOpenTrace::Variable && name != CsOpenTrace::StallVariable && name != "XDG_CONFIG_HOME" &&
            name != "XDG_CACHE_HOME" && name != "XDG_DATA_HOME" && name != "TMPDIR")
        {
            env.push_back(*variable);
        }
    }
    env.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
    ScreenPaint paint(ReportAccentColour, ReportAccentPixels);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const double start = BenchTools::MonotonicSeconds();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0)
    {
        close(pipeFds[0]);
        return run;
    }
    const std::string prefix = CsOpenTrace::Prefix;
    std::string pending;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!run.bLoaded && !run.bReady && std::chrono::steady_clock::now() < deadline)
    {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
        {
            continue;
        }
        char buffer[4096];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
        {
            break; // the program ended
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n'))
        {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.compare(0, prefix.size(), prefix) != 0)
            {
                continue;
            }
            const std::size_t space = line.find(' ', prefix.size());
            if (space == std::string::npos)
            {
                continue;
            }
            const double at = std::strtod(line.substr(prefix.size(), space - prefix.size()).c_str(), nullptr) - start;
            const std::string step = line.substr(space + 1);
            run.steps.emplace(StepName(step), at);
            run.bReady = run.bReady || (readyStep != nullptr && step == readyStep);
            if (readyStep == nullptr && step.rfind("pane 4 loaded ", 0) == 0 &&
                step.find("/page-") != std::string::npos)
            {
                run.bLoaded = true;
            }
        }
    }
    // The page may show only after the browser reports it loaded: a little longer for the first paint.
    const auto paintDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (run.bLoaded && paint.PaintedAt() < 0 && std::chrono::steady_clock::now() < paintDeadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    paint.Stop();
    if (paint.PaintedAt() >= 0)
    {
        run.steps.emplace("pane 4 painted", paint.PaintedAt() - start);
    }
    if (beforeEnd)
    {
        beforeEnd(pid);
    }
    const double signalled = BenchTools::MonotonicSeconds();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    run.endSeconds = BenchTools::MonotonicSeconds() - signalled;
    run.bNormalEnd = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.bWatchdogEnd = WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM;
    // Open until the end: the marks of its exit go to the pipe too.
    close(pipeFds[0]);
    return run;
}

// From the start of a fresh `velmora FILE` process to the invoice page painted in its window (its first screen shows;
// the browser reports the whole page loaded later, counter loaded_s), under the benchmark's own display. The first
// run fills the program's caches (fonts, shaders) as a user's first start does; later runs find them. The counters
// give the median time of the steps on the way.
void BM_ViewerProcessToPaintedPage(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const std::string program = std::string(VELMORA_PROGRAM_DIR) + "/velmora";
    const std::string home = BenchTools::ScratchFolder() + "/viewer-home";
    for (const char* folder : {"", "/config", "/cache", "/data", "/tmp"})
    {
        mkdir((home + folder).c_str(), 0700);
    }
    const std::string file = LargeInvoice();
    std::map<std::string, std::vector<double>> steps;
    for (auto _ : state)
    {
        const ProgramRun run = RunProgram(program, file, home, 60000);
        if (!run.bLoaded)
        {
            state.SkipWithError("the program did not show the page");
            break;
        }
        for (const auto& [step, at] : run.steps)
        {
            steps[step].push_back(at);
        }
        if (run.steps.count("pane 4 painted") == 0)
        {
            state.SkipWithError("the page did not show on the screen");
            break;
        }
        state.SetIterationTime(run.steps.at("pane 4 painted"));
    }
    const std::map<std::string, std::string> counters = {{"toolkit started", "toolkit_s"},
                                                         {"windows made", "windows_s"},
                                                         {"reading the file", "reading_s"},
                                                         {"file opened", "opened_s"},
                                                         {"pane 4 browser ready", "browser_s"},
                                                         {"pane 4 committed", "committed_s"},
                                                         {"pane 4 loaded", "loaded_s"}};
    for (const auto& [step, counter] : counters)
    {
        if (steps.count(step) != 0)
        {
            state.counters[counter] = BenchTools::Median(steps[step]);
        }
    }
}
BENCHMARK(BM_ViewerProcessToPaintedPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From SIGTERM (a logout, a kill) to the end of a velmora process that shows the large invoice, through its normal
// exit, which removes its private folder; counter normal_end is the share of runs that left through it (1 expected).
void BM_ViewerEndOnSignal(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const std::string program = std::string(VELMORA_PROGRAM_DIR) + "/velmora";
    const std::string home = BenchTools::ScratchFolder() + "/viewer-end-home";
    for (const char* folder : {"", "/config", "/cache", "/data", "/tmp"})
    {
        mkdir((home + folder).c_str(), 0700);
    }
    const std::string file = LargeInvoice();
    int runs = 0;
    int normal = 0;
    for (auto _ : state)
    {
        const ProgramRun run = RunProgram(program, file, home, 60000);
        if (!run.bLoaded)
        {
            state.SkipWithError("the program did not show the page");
            break;
        }
        ++runs;
        normal += run.bNormalEnd ? 1 : 0;
        state.SetIterationTime(run.endSeconds);
    }
    state.counters["normal_end"] = runs > 0 ? static_cast<double>(normal) / runs : 0;
}
BENCHMARK(BM_ViewerEndOnSignal)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// From SIGTERM to the end of a velmora process on the large invoice whose window thread stays blocked after its
// start-up (the trace's stall), while the process's other threads (the page workers, GLib's and WebKit's helpers) go
// on: the signal watchdog ends it with 128 + the signal once the window thread has shown no sign of life for the
// grace. Counter watchdog_end is the share of runs it ended (1 expected).
void BM_ViewerEndOnSignalBlocked(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const std::string program = std::string(VELMORA_PROGRAM_DIR) + "/velmora";
    const std::string home = BenchTools::ScratchFolder() + "/viewer-blocked-home";
    for (const char* folder : {"", "/config", "/cache", "/data", "/tmp"})
    {
        mkdir((home + folder).c_str(), 0700);
    }
    const std::string file = LargeInvoice();
    const char* blockedAt = "start-up done";
    int runs = 0;
    int ended = 0;
    for (auto _ : state)
    {
        const ProgramRun run = RunProgram(program, file, home, 60000,
                                          {std::string(CsOpenTrace::StallVariable) + "=" + blockedAt}, blockedAt);
        if (!run.bReady)
        {
            state.SkipWithError("the program did not finish its start-up");
            break;
        }
        ++runs;
        ended += run.bWatchdogEnd ? 1 : 0;
        state.SetIterationTime(run.endSeconds);
    }
    state.counters["watchdog_end"] = runs > 0 ? static_cast<double>(ended) / runs : 0;
}
BENCHMARK(BM_ViewerEndOnSignalBlocked)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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

// The application object of this process, started once for the rows that run the program inside it; null (and the
// row skipped) without a display.
CsReaderApp* StartedApp(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display: run under xvfb-run");
        return nullptr;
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
            app = nullptr;
            return nullptr;
        }
        delete wxLog::SetActiveTarget(new wxLogStderr);
        loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(loop);
        app->SetMessageSink([](const CString&) {});
    }
    return app;
}

// From the application object's start on a file to the rendered page loaded and laid out in the window's browser.
void BM_ViewerOpenToRenderedPage(benchmark::State& state)
{
    CsReaderApp* app = StartedApp(state);
    if (app == nullptr)
    {
        return;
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
        // The page counts as shown when its navigation has completed: the address alone changes as soon as the
        // navigation is asked for, long before the page is loaded.
        const auto loaded = std::make_shared<bool>(false);
        if (pane != nullptr)
        {
            pane->GetBrowser()->RegisterCallback(CsWebBrowser::NavigationCompleted,
                                                 [pane, loaded]
                                                 {
                                                     const CString url = pane->GetBrowser()->GetLocationURL();
                                                     *loaded = *loaded || (!pane->GetRenderedPage().IsEmpty() &&
                                                                           url.Find(pane->GetRenderedPage()) >= 0);
                                                 });
        }
        const bool shown = pane != nullptr && PumpUntil([loaded] { return *loaded; }, 60000);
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

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The browser's page processes (WebKit's web processes) started by this process, by id.
std::vector<pid_t> PageProcesses(pid_t parent = getpid())
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
    {
        return found;
    }
    const std::string self = std::to_string(parent);
    while (const dirent* entry = readdir(proc))
    {
        const std::string name = entry->d_name;
        if (name.find_first_not_of("0123456789") != std::string::npos)
        {
            continue;
        }
        const std::string status = ReadText("/proc/" + name + "/status");
        if (status.rfind("Name:\tWebKitWebProces", 0) == 0 && status.find("\nPPid:\t" + self + "\n") != std::string::npos)
        {
            found.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    closedir(proc);
    return found;
}

// A figure of /proc/PID/status in MB (VmRSS now, VmHWM the peak); 0 when it cannot be read.
double StatusMegabytes(pid_t pid, const std::string& field)
{
    const std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
    const std::size_t at = status.find("\n" + field + ":");
    return at == std::string::npos ? 0.0 : std::strtod(status.c_str() + at + field.size() + 2, nullptr) / 1024.0;
}

// The page process that holds the most memory now: the invoice page's, beside the status row's small one.
pid_t LargestPageProcess()
{
    pid_t largest = 0;
    for (pid_t pid : PageProcesses())
    {
        if (largest == 0 || StatusMegabytes(pid, "VmRSS") > StatusMegabytes(largest, "VmRSS"))
        {
            largest = pid;
        }
    }
    return largest;
}

// The processor time a process has used, in clock ticks; -1 once it cannot be read.
long long CpuTicks(pid_t pid)
{
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
    {
        return -1;
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long ticks = 0;
    // After the name: state and ten more fields, then the user and system times.
    for (int i = 0; i < 13 && fields >> field; ++i)
    {
        if (i >= 11)
        {
            ticks += std::atoll(field.c_str());
        }
    }
    return ticks;
}

// Waits until the process has used no processor time for two seconds (its workers at rest), at most timeoutMs.
void WaitUntilResting(pid_t pid, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    long long last = CpuTicks(pid);
    int still = 0;
    while (still < 20 && last >= 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long long now = CpuTicks(pid);
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

// The memory of a fresh `velmora FILE` process on an invoice of the lines given (the large invoice, and one near the
// longest the program opens), from its start until it rests with the report page shown and the source page made ahead
// (which the pane orders once the report page has loaded): the program's own peak resident size (peak_mb) and the
// largest peak of its page processes (page_peak_mb), medians. Iteration time: from the start to the loaded page.
void BM_ViewerProcessPeakMemory(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const std::string program = std::string(VELMORA_PROGRAM_DIR) + "/velmora";
    const std::string home = BenchTools::ScratchFolder() + "/viewer-peak-home";
    for (const char* folder : {"", "/config", "/cache", "/data", "/tmp"})
    {
        mkdir((home + folder).c_str(), 0700);
    }
    std::vector<double> peaks;
    std::vector<double> pagePeaks;
    for (auto _ : state)
    {
        double peak = 0;
        double pagePeak = 0;
        const ProgramRun run = RunProgram(program, InvoiceOfLines(static_cast<int>(state.range(0))), home, 120000, {},
                                          nullptr,
                                          [&](pid_t pid)
                                          {
                                              WaitUntilResting(pid, 60000);
                                              peak = StatusMegabytes(pid, "VmHWM");
                                              for (pid_t page : PageProcesses(pid))
                                              {
                                                  pagePeak = std::max(pagePeak, StatusMegabytes(page, "VmHWM"));
                                              }
                                          });
        if (!run.bLoaded || run.steps.count("pane 4 loaded") == 0)
        {
            state.SkipWithError("the program did not show the page");
            break;
        }
        state.SetIterationTime(run.steps.at("pane 4 loaded"));
        peaks.push_back(peak);
        pagePeaks.push_back(pagePeak);
    }
    if (!peaks.empty())
    {
        state.counters["peak_mb"] = BenchTools::Median(peaks);
        state.counters["page_peak_mb"] = BenchTools::Median(pagePeaks);
    }
}
BENCHMARK(BM_ViewerProcessPeakMemory)
    ->Arg(Lines)
    ->Arg(46000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

constexpr unsigned SourceBackground = 0xfbfbfb;
constexpr long SourceBackgroundPixels = 100000;

// Runs the wx loop until the pane's browser has finished loading the page it was sent to after this call (or failed),
// at most timeoutMs; the time of that end in seconds, or -1.
double LoadedAfter(CsISDOCView* pane, const std::function<void()>& send, int timeoutMs)
{
    const auto loadedAt = std::make_shared<double>(-1.0);
    pane->CallOnFirstPage([loadedAt] { *loadedAt = BenchTools::MonotonicSeconds(); });
    send();
    PumpUntil([loadedAt] { return *loadedAt >= 0; }, timeoutMs);
    return *loadedAt;
}

// Opens the file in a new main window and waits until its report page is loaded and painted; null when it
// did not show within a minute.
CsISDOCView* OpenShownInvoice(CsReaderApp* app, const std::string& file)
{
    if (app->GetMainFrame() != nullptr)
    {
        app->GetMainFrame()->Destroy();
        PumpUntil([] { return false; }, 300);
    }
    ScreenPaint report(ReportAccentColour, ReportAccentPixels);
    app->InitInstance(CString(file));
    CsISDOCView* pane = app->GetActiveChildFrame()->GetISDOCPane();
    const auto reportLoaded = std::make_shared<bool>(false);
    if (pane != nullptr)
    {
        pane->GetBrowser()->RegisterCallback(CsWebBrowser::NavigationCompleted,
                                             [pane, reportLoaded]
                                             {
                                                 const CString url = pane->GetBrowser()->GetLocationURL();
                                                 *reportLoaded = *reportLoaded ||
                                                                 (!pane->GetRenderedPage().IsEmpty() &&
                                                                  url.Find(pane->GetRenderedPage()) >= 0);
                                             });
    }
    if (pane == nullptr || !PumpUntil([&] { return *reportLoaded && report.PaintedAt() >= 0; }, 60000))
    {
        return nullptr;
    }
    return pane;
}

// The XML source page of the long invoice after a click on "Zobrazit zdroj" (iteration time: until its first screen is
// painted, watched on the display as the start-up row watches the report; first_click_s: the process's first click
// alone), the whole page loaded (loaded_s), the page process's peak memory with the source page beside its peak with
// the report page alone (source_peak_mb, report_peak_mb), and the way back after the second click: the report page's
// first screen painted again (back_painted_s) and the whole page loaded (back_loaded_s).
void BM_ViewerSourcePage(benchmark::State& state)
{
    CsReaderApp* app = StartedApp(state);
    if (app == nullptr)
    {
        return;
    }
    const std::string file = LargeInvoice();
    std::vector<double> painted;
    std::vector<double> loaded;
    std::vector<double> back;
    std::vector<double> backLoaded;
    std::vector<double> reportPeak;
    std::vector<double> sourcePeak;
    for (auto _ : state)
    {
        CsISDOCView* pane = OpenShownInvoice(app, file);
        if (pane == nullptr)
        {
            state.SkipWithError("the report page did not show");
            break;
        }
        // Whatever the report page still lays out after it showed belongs to its peak.
        PumpUntil([] { return false; }, 1000);
        const pid_t page = LargestPageProcess();
        reportPeak.push_back(StatusMegabytes(page, "VmHWM"));
        // From here the peak counts anew (5: reset the peak resident size).
        std::ofstream("/proc/" + std::to_string(page) + "/clear_refs") << "5";

        ScreenPaint source(SourceBackground, SourceBackgroundPixels);
        const double clicked = BenchTools::MonotonicSeconds();
        const double loadedAt = LoadedAfter(pane, [pane] { Click(pane->GetSourceButton()); }, 60000);
        PumpUntil([&] { return source.PaintedAt() >= 0; }, 10000);
        source.Stop();
        if (loadedAt < 0 || source.PaintedAt() < 0 || pane->GetBrowser()->GetLocationURL().Find(pane->GetSourcePage()) < 0)
        {
            state.SkipWithError("the source page did not show");
            break;
        }
        state.SetIterationTime(source.PaintedAt() - clicked);
        painted.push_back(source.PaintedAt() - clicked);
        loaded.push_back(loadedAt - clicked);
        PumpUntil([] { return false; }, 1000);
        const pid_t sourcePage = LargestPageProcess();
        sourcePeak.push_back(std::max(StatusMegabytes(page, "VmHWM"),
                                      sourcePage != page ? StatusMegabytes(sourcePage, "VmHWM") : 0.0));

        ScreenPaint again(ReportAccentColour, ReportAccentPixels);
        const double backAt = BenchTools::MonotonicSeconds();
        const double backLoadedAt = LoadedAfter(pane, [pane] { Click(pane->GetSourceButton()); }, 60000);
        if (!PumpUntil([&] { return again.PaintedAt() >= 0; }, 60000) || backLoadedAt < 0)
        {
            state.SkipWithError("the report page did not show again");
            break;
        }
        back.push_back(again.PaintedAt() - backAt);
        backLoaded.push_back(backLoadedAt - backAt);
    }
    if (!loaded.empty())
    {
        // The first click of the process makes the page in memory the process has not used yet; later clicks reuse it.
        state.counters["first_click_s"] = painted.front();
        state.counters["loaded_s"] = BenchTools::Median(loaded);
        state.counters["back_painted_s"] = BenchTools::Median(back);
        state.counters["back_loaded_s"] = BenchTools::Median(backLoaded);
        state.counters["report_peak_mb"] = BenchTools::Median(reportPeak);
        state.counters["source_peak_mb"] = BenchTools::Median(sourcePeak);
    }
}
BENCHMARK(BM_ViewerSourcePage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The find bar's colour of the current match (its selection colour while it is open, #ff9632) as it reaches the
// screen, where WebKit's colour conversion has moved it by a step; nothing else on the screen uses it.
constexpr unsigned FoundMatchColour = 0xff9533;
constexpr long FoundMatchPixels = 80;

// Runs the wx loop until the condition holds or timeoutMs passed, keeping the longest time the loop was away.
bool PumpWatching(const std::function<bool()>& condition, int timeoutMs, double& longestStall)
{
    double last = BenchTools::MonotonicSeconds();
    return PumpUntil(
        [&]
        {
            const double now = BenchTools::MonotonicSeconds();
            longestStall = std::max(longestStall, now - last);
            last = now;
            return condition();
        },
        timeoutMs);
}

// The long invoice in the program's window, on its report page or its XML source page, Ctrl+F, a word typed into the
// find bar key by key: from the last keystroke to the first match marked on the screen in the bar's match colour
// (iteration time), to the number of matches shown beside it (count_s), and the longest time the window's event loop
// was kept from running while the keys went in and the page was searched (ui_stall_s). A word that does not occur:
// from the last keystroke to the bar saying so (iteration time).
void FindOnLongPage(benchmark::State& state, bool sourcePage, const std::string& word, bool occurs)
{
    CsReaderApp* app = StartedApp(state);
    if (app == nullptr)
    {
        return;
    }
    const std::string file = LargeInvoice();
    const wxString notFound = wxString::FromUTF8("Nenalezeno");
    std::vector<double> counted;
    std::vector<double> stalls;
    std::string countText;
    for (auto _ : state)
    {
        CsISDOCView* pane = OpenShownInvoice(app, file);
        if (pane == nullptr)
        {
            state.SkipWithError("the report page did not show");
            break;
        }
        if (sourcePage)
        {
            ScreenPaint source(SourceBackground, SourceBackgroundPixels);
            const double loadedAt = LoadedAfter(
                pane, [pane] { Click(pane->GetSourceButton()); }, 60000);
            if (loadedAt < 0 || !PumpUntil([&] { return source.PaintedAt() >= 0; }, 10000))
            {
                state.SkipWithError("the source page did not show");
                break;
            }
        }
        // The user reads the first screen before looking for something.
        PumpUntil([] { return false; }, 1000);

        wxFrame* frame = app->GetMainFrame();
        wxCommandEvent find(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::Find));
        find.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(find);
        auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindText"), pane));
        auto* count = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(wxASCII_STR("GlassbayFindCount"), pane));
        if (text == nullptr || count == nullptr || !PumpUntil([text] { return wxWindow::FindFocus() == text; }, 5000))
        {
            state.SkipWithError("the find bar did not open");
            break;
        }
        PumpUntil([] { return false; }, 300);
        ScreenPaint selected(FoundMatchColour, ScreenPaint::CountOnScreen(FoundMatchColour) + FoundMatchPixels);
        double stall = 0;
        // A quick typist: a key every 120 ms. The last keystroke counts from the moment its letter is in the bar.
        wxUIActionSimulator keyboard;
        double typed = 0;
        bool keysIn = true;
        for (std::size_t key = 0; key < word.size() && keysIn; ++key)
        {
            keyboard.Char(word[key]);
            keysIn = PumpWatching([&] { return text->GetValue().length() == key + 1; }, 5000, stall);
            typed = BenchTools::MonotonicSeconds();
            PumpWatching([] { return false; }, 120, stall);
        }
        if (!keysIn || text->GetValue() != wxString::FromUTF8(word))
        {
            state.SkipWithError("the keys did not reach the find bar");
            break;
        }
        if (!occurs)
        {
            const bool said = PumpWatching([&] { return count->GetLabel() == notFound; }, 180000, stall);
            const double saidAt = BenchTools::MonotonicSeconds();
            selected.Stop();
            if (!said || selected.PaintedAt() >= 0)
            {
                state.SkipWithError("the bar did not say that nothing was found");
                break;
            }
            state.SetIterationTime(saidAt - typed);
            stalls.push_back(stall);
            countText = std::string(count->GetLabel().utf8_str());
            continue;
        }
        const bool shown = PumpWatching([&] { return selected.PaintedAt() >= 0; }, 180000, stall);
        selected.Stop();
        if (!shown)
        {
            state.SkipWithError("no match showed");
            break;
        }
        state.SetIterationTime(selected.PaintedAt() - typed);
        // The bar shows the match's place at once ("1", or "1 / …" while counting) and the count with it once
        // counted ("1 / 1000+").
        const wxString counting = wxString::FromUTF8("\xE2\x80\xA6");
        if (PumpWatching([&] { return count->GetLabel().Contains(wxS("/")) && !count->GetLabel().Contains(counting); },
                         180000, stall))
        {
            counted.push_back(BenchTools::MonotonicSeconds() - typed);
            countText = std::string(count->GetLabel().utf8_str());
        }
        stalls.push_back(stall);
        // The next iteration opens the file anew on its report page: the bar goes with the window.
    }
    if (!stalls.empty())
    {
        if (occurs)
        {
            state.counters["count_s"] = counted.empty() ? -1 : BenchTools::Median(counted);
        }
        state.counters["ui_stall_s"] = BenchTools::Median(stalls);
        state.SetLabel("count " + countText);
    }
}

// The unit of most lines: about 6,700 matches.
constexpr const char* FindExactWord = "ks";
// Found only without regard to diacritics: "Šroubovák", in about 830 lines.
constexpr const char* FindFoldedWord = "sroubovak";
// In no line.
constexpr const char* FindMissingWord = "xylofon";

void BM_ViewerFindOnLongPage(benchmark::State& state)
{
    FindOnLongPage(state, false, FindExactWord, true);
}
BENCHMARK(BM_ViewerFindOnLongPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ViewerFindOnLongSourcePage(benchmark::State& state)
{
    FindOnLongPage(state, true, FindExactWord, true);
}
BENCHMARK(BM_ViewerFindOnLongSourcePage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ViewerFindFoldedOnLongPage(benchmark::State& state)
{
    FindOnLongPage(state, false, FindFoldedWord, true);
}
BENCHMARK(BM_ViewerFindFoldedOnLongPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ViewerFindFoldedOnLongSourcePage(benchmark::State& state)
{
    FindOnLongPage(state, true, FindFoldedWord, true);
}
BENCHMARK(BM_ViewerFindFoldedOnLongSourcePage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ViewerFindMissingOnLongPage(benchmark::State& state)
{
    FindOnLongPage(state, false, FindMissingWord, false);
}
BENCHMARK(BM_ViewerFindMissingOnLongPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ViewerFindMissingOnLongSourcePage(benchmark::State& state)
{
    FindOnLongPage(state, true, FindMissingWord, false);
}
BENCHMARK(BM_ViewerFindMissingOnLongSourcePage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace
