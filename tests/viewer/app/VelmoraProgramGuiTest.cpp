// SPDX-License-Identifier: MIT
// The program as users start it: the launcher, which runs the viewer beside it.
#include "AppTestDrag.h"
#include "AppTestSupport.h"
#include "AppTestWindows.h"
#include "bench/InvoiceGenerator.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsZipHelper.h"
#include "tests/browser/GuiWatchdog.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/ReaderResources.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

extern char** environ;

namespace
{
// Each test runs the program once, or a few times in a row: the GUI tests' limit of a test, struck before the
// wrapper's and ctest's, names the test that hung and ends the program it runs.
constexpr unsigned TestLimitSeconds = GuiWatchdog::TestSeconds;
// A wait for what the program writes, shows or does: the GUI tests' limit of a wait.
constexpr std::chrono::seconds WaitLimit(GuiWatchdog::WaitSeconds);
volatile sig_atomic_t g_iProgram = 0;
char g_testName[256] = {};

extern "C" void OnTestLimit(int)
{
    if (g_iProgram > 0)
    {
        kill(g_iProgram, SIGKILL);
    }
    static const char before[] = "velmora_app_tests: watchdog: ";
    static const char after[] = " hung and was ended\n";
    [[maybe_unused]] auto written = write(STDERR_FILENO, before, sizeof before - 1);
    written = write(STDERR_FILENO, g_testName, strnlen(g_testName, sizeof g_testName));
    written = write(STDERR_FILENO, after, sizeof after - 1);
    _exit(3);
}

// The watchdog of the suites that run the program, armed for each test.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::snprintf(g_testName, sizeof g_testName, "%s.%s", info->test_suite_name(), info->name());
        std::signal(SIGALRM, OnTestLimit);
        alarm(TestLimitSeconds);
    }
    void TearDown() override
    {
        alarm(0);
        g_iProgram = 0;
    }
};

struct ProgramRun
{
    std::string output;
    int exitCode = -1;
};

// Starts the program with these arguments, the start-up trace on and a folder of its own for its settings and pages
// (also its working folder), with its standard error on the returned descriptor; -1 when it cannot be started.
int StartProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& configFolder,
                 pid_t& pid, const std::vector<std::string>& extraSettings = {})
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, configFolder.c_str());
    // The program's own settings; any of the same names in this environment are left out.
    std::vector<std::string> settings = {std::string(CsOpenTrace::Variable) + "=1", "XDG_CONFIG_HOME=" + configFolder,
                                         // Its pages too, where a test can see that they are gone.
                                         "TMPDIR=" + configFolder};
    settings.insert(settings.end(), extraSettings.begin(), extraSettings.end());
    const auto own = static_cast<std::ptrdiff_t>(settings.size());
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string text = *variable;
        const std::string name = text.substr(0, text.find('=') + 1);
        if (std::none_of(settings.begin(), settings.begin() + own,
                         [&](const std::string& setting) { return setting.rfind(name, 0) == 0; }))
        {
            settings.push_back(text);
        }
    }
    std::vector<char*> env;
    for (std::string& text : settings)
    {
        env.push_back(text.data());
    }
    env.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
    {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0)
    {
        close(pipeFds[0]);
        return -1;
    }
    g_iProgram = pid;
    return pipeFds[0];
}

// How many times the text occurs in the output.
std::size_t Occurrences(const std::string& output, const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
    {
        ++count;
    }
    return count;
}

// Reads the program's standard error into output until `until` appears in it (its given occurrence), the program
// closes it, or the limit, which only guards against a hang, is reached. False when the program closed it. A page the
// program's trace says it gave up ends the wait too: nothing the test waits for comes after it, and the output says
// why.
bool ReadUntil(int fd, std::string& output, const std::string& until, std::chrono::milliseconds limit,
               std::size_t occurrence = 1)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::string givenUp = " page not shown: ";
    const std::size_t pagesGivenUp = Occurrences(output, givenUp);
    while (std::chrono::steady_clock::now() < deadline &&
           (until.empty() || (Occurrences(output, until) < occurrence && Occurrences(output, givenUp) == pagesGivenUp)))
    {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 50) > 0)
        {
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
            {
                return false;
            }
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return true;
}

// Waits for the program's end, reading its standard error meanwhile; false when it is still running at the limit,
// which only guards against a hang.
bool WaitForEnd(pid_t pid, int fd, std::string& output, int& status, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return false;
        }
        ReadUntil(fd, output, "", std::chrono::milliseconds(20));
    }
    g_iProgram = 0;
    // What it wrote last is in the pipe already; the page processes it started may still hold its write end.
    for (pollfd wait{fd, POLLIN, 0}; poll(&wait, 1, 0) > 0;)
    {
        char buffer[4096];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
        {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Runs the program with these arguments (see StartProgram), collects its standard error until `until` appears in it
// (then ends the program with endSignal) or it ends by itself.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& configFolder, const std::string& until, int endSignal = SIGTERM)
{
    ProgramRun run;
    pid_t pid = 0;
    const int fd = StartProgram(program, arguments, configFolder, pid);
    if (fd < 0)
    {
        return run;
    }
    // A program that closed its standard error is ending by itself.
    if (ReadUntil(fd, run.output, until, WaitLimit))
    {
        kill(pid, endSignal);
    }
    // Read to its end: the marks of its exit are written to the pipe too.
    int status = 0;
    if (!WaitForEnd(pid, fd, run.output, status, WaitLimit))
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.output += "\n(still running " + std::to_string(WaitLimit.count()) + " s after the signal)";
    }
    g_iProgram = 0;
    close(fd);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The private folders in the folder: the program's (velmora-...) and the document library's (fakturon-...), which
// hold pages and copies of the document.
std::vector<std::string> PrivateFolders(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("velmora-", 0) == 0 || name.rfind("fakturon-", 0) == 0)
        {
            found.push_back(name);
        }
    }
    return found;
}

// The ending signal's name as a test's name ends with it.
std::string SignalName(int endSignal)
{
    return endSignal == SIGTERM ? "TERM" : endSignal == SIGINT ? "INT" : "HUP";
}
} // namespace

class GuiProgram : public ProgramTest
{
};

TEST_F(GuiProgram, TheLauncherRunsTheViewerOnTheFile)
{
    const AppTest::ScratchFolder config;
    const ProgramRun run = RunProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora",
                                      {AppTest::SamplePath("isdoc-pdf_test001.isdoc")}, config.Path(), "file opened");
    EXPECT_NE(std::string::npos, run.output.find("start-up reading taken over")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("file opened")) << run.output;
}

TEST_F(GuiProgram, TheLauncherWithoutTheViewerSaysSoAndFails)
{
    const AppTest::ScratchFolder folder;
    const std::string alone = folder.Path() + "/velmora";
    std::filesystem::copy_file(std::string(VELMORA_PROGRAM_DIR) + "/velmora", alone);
    const ProgramRun run =
        RunProgram(alone, {AppTest::SamplePath("isdoc-pdf_test001.isdoc")}, folder.Path(), "never printed");
    EXPECT_EQ(127, run.exitCode);
    EXPECT_NE(std::string::npos, run.output.find("cannot be started")) << run.output;
}

// A file manager opening several selected invoices passes them all: the first is opened, the others are ignored, and
// the program does not stop at the arguments (names beginning with "-", the toolkit's option names and a leading "--"
// included).
TEST_F(GuiProgram, TheFirstOfSeveralFilesIsOpened)
{
    const std::string program = std::string(VELMORA_PROGRAM_DIR) + "/velmora";
    const std::string invoice = AppTest::SamplePath("isdoc-pdf_test001.isdoc");
    struct Case
    {
        std::vector<std::string> arguments;
        bool opened;
    };
    const Case cases[] = {
        {{invoice, "missing.isdoc"}, true},
        {{"missing.isdoc", invoice}, false},
        {{"-dash.isdoc"}, true},
        {{"--", "-dash.isdoc", "missing.isdoc"}, true},
        // GTK's own options would be taken out of the arguments (and a display name acted on) by the toolkit.
        {{"--name=A.isdoc"}, true},
        {{"--display=:99.isdoc"}, true},
        {{"--gtk-module=m.isdoc", "--sync"}, true},
    };
    for (const Case& run : cases)
    {
        const AppTest::ScratchFolder folder;
        for (const char* name : {"-dash.isdoc", "--name=A.isdoc", "--display=:99.isdoc", "--gtk-module=m.isdoc"})
        {
            std::filesystem::copy_file(invoice, folder.Path() + "/" + name);
        }
        std::string line;
        for (const std::string& argument : run.arguments)
        {
            line += " " + argument;
        }
        SCOPED_TRACE(line);
        // The open of the file named at the start ends after the start-up, in the window's loop.
        const char* end = run.opened ? "file opened" : "start-up done";
        const ProgramRun result = RunProgram(program, run.arguments, folder.Path(), end);
        ASSERT_NE(std::string::npos, result.output.find(end)) << result.output;
        EXPECT_EQ(run.opened, result.output.find("file opened") != std::string::npos) << result.output;
        EXPECT_EQ(run.opened, result.output.find("start-up reading taken over") != std::string::npos) << result.output;
        // A failed open would say so in a message box.
        EXPECT_TRUE(!run.opened || result.output.find("modal dialog shown") == std::string::npos) << result.output;
    }
}

// A FIFO named like a package, given on the command line, is refused without being waited on: the window's events keep
// running (its pages load) while the box that says the file is no ISDOC document is open.
TEST_F(GuiProgram, AFifoOnTheCommandLineIsRefusedAndTheWindowKeepsRunning)
{
    const AppTest::ScratchFolder config;
    const std::string fifo = config.Path() + "/x.isdocx";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Ended by SIGKILL: how the program ends on other signals with a box open is tested on its own.
    const ProgramRun run =
        RunProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora", {fifo}, config.Path(), " loaded file:", SIGKILL);
    const std::size_t reading = run.output.find("reading the file");
    ASSERT_NE(std::string::npos, reading) << run.output;
    EXPECT_NE(std::string::npos, run.output.find(" loaded file:", reading)) << run.output;
}

// The document library's private folders are swept like the viewer's: one left by a run that is gone (its owner
// record unlocked) goes when the library first makes one of its own; one whose owner still holds its record stays.
TEST_F(GuiProgram, LibraryFoldersOfEndedRunsGoAndLiveOnesStay)
{
    const AppTest::ScratchFolder config;
    for (const char* name : {"fakturon-killed", "fakturon-live"})
    {
        std::filesystem::create_directory(config.Path() + "/" + name);
        config.Write(std::string(name) + "/owner", "1\n");
        config.Write(std::string(name) + "/main.isdoc", "<Invoice/>");
    }
    const int liveLock = open((config.Path() + "/fakturon-live/owner").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(liveLock, 0);
    ASSERT_EQ(0, flock(liveLock, LOCK_EX | LOCK_NB));
    const ProgramRun run =
        RunProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora",
                   {AppTest::SamplePath("node-isdoc-pdf_test000.isdocx")}, config.Path(), "file opened");
    close(liveLock);
    ASSERT_NE(std::string::npos, run.output.find("file opened")) << run.output;
    EXPECT_FALSE(std::filesystem::exists(config.Path() + "/fakturon-killed"));
    EXPECT_TRUE(std::filesystem::exists(config.Path() + "/fakturon-live/main.isdoc"));
    // The run's own folders went with their operations.
    for (const auto& entry : std::filesystem::directory_iterator(config.Path()))
    {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("fakturon-", 0) != 0 || name == "fakturon-live") << name;
    }
}

// A logout (SIGHUP), kill (SIGTERM) or Ctrl+C (SIGINT) ends the viewer through its normal exit, which removes its
// private folder with the pages in it; a folder left by a run that is gone is removed when the next one starts.
TEST_F(GuiProgram, EndingSignalsLeaveNoPrivateFolderAndLeftoversGoAtStartUp)
{
    for (const int endSignal : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(endSignal);
        const AppTest::ScratchFolder config;
        // The folder of a run that was killed: its owner record is there, but no process holds it locked.
        std::filesystem::create_directory(config.Path() + "/velmora-killed");
        config.Write("velmora-killed/owner", "1\n");
        config.Write("velmora-killed/page-abcdef.html", "<p>invoice</p>");
        const ProgramRun run =
            RunProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora", {AppTest::SamplePath("isdoc-pdf_test001.isdoc")},
                       config.Path(), "file opened", endSignal);
        ASSERT_NE(std::string::npos, run.output.find("file opened")) << run.output;
        EXPECT_EQ(0, run.exitCode) << run.output;
        EXPECT_NE(std::string::npos, run.output.find("normal exit")) << run.output;
        const std::vector<std::string> left = PrivateFolders(config.Path());
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

namespace
{
// What a program's standard error shows of a fault it met: GTK's criticals and warnings, and the sanitizers' reports
// (the program built with them, as the test command runs it).
std::vector<std::string> FaultsIn(const std::string& output)
{
    std::vector<std::string> found;
    for (const char* mark : {"-CRITICAL", "Gtk-WARNING", "runtime error:", "ERROR: AddressSanitizer",
                             "ERROR: LeakSanitizer", "SUMMARY: UndefinedBehaviorSanitizer"})
    {
        if (output.find(mark) != std::string::npos)
        {
            found.emplace_back(mark);
        }
    }
    return found;
}
} // namespace

namespace
{
// Ends and reaps the program when an assertion leaves the test early.
struct Reaper
{
    pid_t pid;
    int fd;
    ~Reaper()
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        g_iProgram = 0;
        close(fd);
    }
};

// Waits until the window manager manages the program's main window and a message box other than the one before
// (0: none before), and returns the box's place above the window: how far above it the box is stacked (negative when
// below) and whether the window owns it. The wait only ends at its limit, which guards against a hang, when no such
// box comes.
struct BoxPlace
{
    unsigned long iBox = 0;
    long iAboveWindow = 0;
    bool bOwned = false;
};
BoxPlace PlaceOfNextBox(unsigned long before)
{
    BoxPlace place;
    const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
    while (std::chrono::steady_clock::now() < deadline)
    {
        const std::vector<AppTest::ClientWindow> clients = AppTest::StackedClients();
        const auto window = std::find_if(clients.begin(), clients.end(),
                                         [](const AppTest::ClientWindow& client) { return client.iOwner == 0; });
        const auto box = std::find_if(clients.begin(), clients.end(),
                                      [&](const AppTest::ClientWindow& client)
                                      { return client.iOwner != 0 && client.iId != before; });
        if (window != clients.end() && box != clients.end())
        {
            place.iBox = box->iId;
            place.iAboveWindow = static_cast<long>(box - window);
            place.bOwned = box->iOwner == window->iId;
            return place;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return place;
}
} // namespace

// Under a window manager, which stacks the windows, each message box of an open stands above the main window and is
// owned by it: both boxes of a file refused at start-up, which come before the main loop runs, and those of a file
// dropped on the window later. Below the window a box would leave the window frozen before the user.
TEST_F(GuiProgram, MessageBoxesStandAboveTheWindowUnderAWindowManager)
{
    const AppTest::WindowManager manager;
    ASSERT_TRUE(manager.IsRunning()) << "openbox could not be started";
    const AppTest::ScratchFolder config;
    // An XML file that is no ISDOC document, as a file manager may hand over.
    const std::string refused = config.Write("poznamka.xml", "<?xml version=\"1.0\"?>\n<note><to>Jana</to></note>\n");
    pid_t pid = 0;
    const int fd = StartProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora", {refused}, config.Path(), pid);
    ASSERT_GE(fd, 0);
    const Reaper reaper{pid, fd};
    std::string output;
    unsigned long box = 0;
    for (const char* route : {"command line", "drop"})
    {
        SCOPED_TRACE(route);
        if (std::string(route) == "drop")
        {
            ReadUntil(fd, output, "start-up done", WaitLimit);
            ASSERT_NE(std::string::npos, output.find("start-up done")) << output;
            ASSERT_TRUE(AppTest::DragFileTo(refused, 640, 400));
        }
        // The statement that the file is no ISDOC document, then the failed open's message.
        for (int message = 0; message < 2; ++message)
        {
            SCOPED_TRACE(message);
            const std::size_t shown = Occurrences(output, "modal dialog shown");
            ReadUntil(fd, output, "modal dialog shown", WaitLimit, shown + 1);
            ASSERT_LT(shown, Occurrences(output, "modal dialog shown")) << output;
            const BoxPlace place = PlaceOfNextBox(box);
            ASSERT_NE(0u, place.iBox) << "no message box came";
            EXPECT_GT(place.iAboveWindow, 0);
            EXPECT_TRUE(place.bOwned);
            box = place.iBox;
            ASSERT_TRUE(AppTest::PressKeys({"Return"}));
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(pid, fd, output, status, WaitLimit)) << output;
}

namespace
{
// The window the window manager manages besides those given (by their ids), once it has come; an id of 0 when
// none came within the limit, which only guards against a hang.
AppTest::ClientWindow NextClient(const std::vector<unsigned long>& known)
{
    const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
    while (std::chrono::steady_clock::now() < deadline)
    {
        for (const AppTest::ClientWindow& client : AppTest::StackedClients())
        {
            if (std::find(known.begin(), known.end(), client.iId) == known.end() && client.iWidth > 1)
            {
                return client;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return AppTest::ClientWindow();
}

// Whether the window manager has made the window the active one, which the keys go to: a window it manages is
// activated a moment later, and keys sent before then go to the window active before. False when it is not active at
// the limit, which only guards against a hang.
bool BecomesActive(unsigned long window)
{
    const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
    while (AppTest::ActiveClient() != window)
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether the window manager no longer manages the window, once it is gone; false when it is still there at the limit,
// which only guards against a hang.
bool Gone(unsigned long window)
{
    const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
    while (std::chrono::steady_clock::now() < deadline)
    {
        const std::vector<AppTest::ClientWindow> clients = AppTest::StackedClients();
        if (std::none_of(clients.begin(), clients.end(),
                         [window](const AppTest::ClientWindow& client) { return client.iId == window; }))
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// How far the window's middle lies from the other's, in pixels along each axis (the larger).
int OffCentre(const AppTest::ClientWindow& window, const AppTest::ClientWindow& over)
{
    return std::max(std::abs((window.iX + window.iWidth / 2) - (over.iX + over.iWidth / 2)),
                    std::abs((window.iY + window.iHeight / 2) - (over.iY + over.iHeight / 2)));
}
} // namespace

// Under a window manager the program starts and shows its open dialog without a GTK warning: none comes from how its
// windows are sized or what its dialogs are given. Its About box and its help window (F1) stand centred on the main
// window, where the window manager would put a window that names no place at the screen's top left corner, the help
// window closes on Escape and on Ctrl+W, and its first layout warns of nothing either. The program ends on a signal
// with the help window open, status 0 and no fault.
TEST_F(GuiProgram, AStartItsDialogsAndHelpUnderAWindowManagerWarnOfNothing)
{
    const AppTest::WindowManager manager;
    ASSERT_TRUE(manager.IsRunning()) << "openbox could not be started";
    const AppTest::ScratchFolder config;
    pid_t pid = 0;
    const int fd = StartProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora", {}, config.Path(), pid);
    ASSERT_GE(fd, 0);
    const Reaper reaper{pid, fd};
    std::string output;
    for (const char* mark : {"start-up done", "main window active"})
    {
        ReadUntil(fd, output, mark, WaitLimit);
        ASSERT_NE(std::string::npos, output.find(mark)) << output;
    }
    const AppTest::ClientWindow window = NextClient({});
    ASSERT_NE(0u, window.iId) << "the main window is not managed";
    ASSERT_TRUE(AppTest::PressKeys({"Control_L", "o"}));
    ReadUntil(fd, output, "modal dialog shown", WaitLimit);
    ASSERT_NE(std::string::npos, output.find("modal dialog shown")) << output;
    // The dialog on the screen, with its folder listed.
    const unsigned long dialog = PlaceOfNextBox(0).iBox;
    ASSERT_NE(0u, dialog) << "the open dialog did not come";
    ReadUntil(fd, output, "", std::chrono::seconds(2));
    ASSERT_TRUE(BecomesActive(dialog)) << "the open dialog does not take the keys";
    ASSERT_TRUE(AppTest::PressKeys({"Escape"}));
    // Keys reach the main window once it is active again.
    ReadUntil(fd, output, "main window active", WaitLimit, 2);
    ASSERT_EQ(2u, Occurrences(output, "main window active")) << output;

    // GTK's own warnings; dconf's say only that this display has no session bus to keep the dialog's settings.
    EXPECT_EQ(std::string::npos, output.find("-CRITICAL")) << output;
    EXPECT_EQ(std::string::npos, output.find("Gtk-WARNING")) << output;

    // The About box from the menu: F10 opens the first menu, Left goes round to the last, Up to its last item.
    const std::size_t dialogs = Occurrences(output, "modal dialog shown");
    for (const char* key : {"F10", "Left"})
    {
        const std::size_t shown = Occurrences(output, "menu shown");
        ASSERT_TRUE(AppTest::PressKeys({key}));
        ReadUntil(fd, output, "menu shown", WaitLimit, shown + 1);
        ASSERT_LT(shown, Occurrences(output, "menu shown")) << output;
    }
    ASSERT_TRUE(AppTest::PressKeys({"Up"}));
    ASSERT_TRUE(AppTest::PressKeys({"Return"}));
    ReadUntil(fd, output, "modal dialog shown", WaitLimit, dialogs + 1);
    ASSERT_LT(dialogs, Occurrences(output, "modal dialog shown")) << output;
    const AppTest::ClientWindow about = NextClient({window.iId});
    ASSERT_NE(0u, about.iId) << "the About box did not come";
    EXPECT_LE(OffCentre(about, window), 40) << about.iX << "," << about.iY;
    ASSERT_TRUE(BecomesActive(about.iId)) << "the About box does not take the keys";
    ASSERT_TRUE(AppTest::PressKeys({"Escape"}));
    ReadUntil(fd, output, "main window active", WaitLimit, 3);
    ASSERT_EQ(3u, Occurrences(output, "main window active")) << output;

    // The help window, closed by each of its keys, then left open for the end. A program that fell over on the way
    // tells why in what it wrote since.
    const auto since = [&]
    {
        ReadUntil(fd, output, "", std::chrono::seconds(1));
        return output;
    };
    std::vector<unsigned long> known = {window.iId, about.iId};
    for (const std::vector<std::string>& close : {std::vector<std::string>{"Escape"}, {"Control_L", "w"}, {}})
    {
        ASSERT_TRUE(BecomesActive(window.iId)) << "the main window does not take the keys";
        ASSERT_TRUE(AppTest::PressKeys({"F1"}));
        const AppTest::ClientWindow help = NextClient(known);
        ASSERT_NE(0u, help.iId) << "the help window did not come\n" << since();
        known.push_back(help.iId);
        EXPECT_LE(OffCentre(help, window), 40) << help.iX << "," << help.iY;
        if (close.empty())
        {
            break;
        }
        SCOPED_TRACE(close.back());
        ASSERT_TRUE(BecomesActive(help.iId)) << "the help window does not take the keys";
        ASSERT_TRUE(AppTest::PressKeys(close));
        EXPECT_TRUE(Gone(help.iId)) << "the help window stays\n" << since();
    }
    // Its pages laid out and drawn.
    ReadUntil(fd, output, "", std::chrono::seconds(2));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(pid, fd, output, status, WaitLimit)) << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                              : "signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0))
        << "\n"
        << output;
    EXPECT_NE(std::string::npos, output.find("normal exit")) << output;
    // Nor does the help window's first layout, nor any of the run a sanitizer watches.
    EXPECT_EQ(std::vector<std::string>{}, FaultsIn(output)) << output;
}

// One run as a user goes: the long invoice named at the start opened, its source page shown from the keyboard (a
// click into the page, Tab to the button beside it, Space) and the program ended by its Exit command (Alt+F4), with
// status 0 and no fault reported on the way or at the exit, where the main window's parts are destroyed.
TEST_F(GuiProgram, ALongInvoiceItsSourcePageAndTheExitReportNoFault)
{
    const AppTest::ScratchFolder config;
    const std::string invoice = config.Write("dlouha.isdoc", InvoiceGenerator::Make602(10000));
    pid_t pid = 0;
    const int fd = StartProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora", {invoice}, config.Path(), pid);
    ASSERT_GE(fd, 0);
    const Reaper reaper{pid, fd};
    std::string output;
    for (const char* mark : {"main window active", "pane 4 loaded"})
    {
        ReadUntil(fd, output, mark, WaitLimit);
        ASSERT_NE(std::string::npos, output.find(mark)) << output;
    }
    // Without a window manager the window stands at the screen's top left corner, its page right of the list bar.
    ASSERT_TRUE(AppTest::ClickAt(700, 300));
    ASSERT_TRUE(AppTest::PressKeys({"Tab"}));
    ASSERT_TRUE(AppTest::PressKeys({"space"}));
    ReadUntil(fd, output, "pane 4 loaded", WaitLimit, 2);
    ASSERT_EQ(2u, Occurrences(output, "pane 4 loaded")) << output;
    ASSERT_TRUE(AppTest::PressKeys({"Alt_L", "F4"}));
    int status = 0;
    ASSERT_TRUE(WaitForEnd(pid, fd, output, status, WaitLimit)) << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(std::string::npos, output.find("normal exit")) << output;
    EXPECT_EQ(std::vector<std::string>{}, FaultsIn(output)) << output;
}

// Under a window manager, which maximises the main window, the boxes of a file refused at start-up, which come before
// the window manager has maximised the window, stand centred on the maximised window, not where the window stood
// before.
TEST_F(GuiProgram, TheRefusalBoxesAtStartUpStandCentredOnTheMaximisedWindow)
{
    const AppTest::WindowManager manager;
    ASSERT_TRUE(manager.IsRunning()) << "openbox could not be started";
    const AppTest::ScratchFolder config;
    const std::string refused = config.Write("poznamka.xml", "<?xml version=\"1.0\"?>\n<note><to>Jana</to></note>\n");
    pid_t pid = 0;
    const int fd = StartProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora", {refused}, config.Path(), pid);
    ASSERT_GE(fd, 0);
    const Reaper reaper{pid, fd};
    std::string output;
    unsigned long before = 0;
    // The statement that the file is no ISDOC document, then the failed open's message.
    for (int message = 0; message < 2; ++message)
    {
        SCOPED_TRACE(message);
        ReadUntil(fd, output, "modal dialog shown", WaitLimit, message + 1);
        ASSERT_EQ(static_cast<std::size_t>(message + 1), Occurrences(output, "modal dialog shown")) << output;
        // The box on the screen and the window maximised over the screen's width.
        AppTest::ClientWindow window;
        AppTest::ClientWindow box;
        const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
        while (std::chrono::steady_clock::now() < deadline && (box.iId == 0 || window.iWidth < 1300))
        {
            window = AppTest::ClientWindow();
            box = AppTest::ClientWindow();
            for (const AppTest::ClientWindow& client : AppTest::StackedClients())
            {
                if (client.iOwner == 0)
                {
                    window = client;
                }
                else if (client.iId != before)
                {
                    box = client;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_NE(0u, box.iId) << "no message box came";
        ASSERT_GE(window.iWidth, 1300) << "the window was not maximised";
        EXPECT_LE(OffCentre(box, window), 40) << "box at " << box.iX << "," << box.iY << ", window " << window.iX << ","
                                              << window.iY << " " << window.iWidth << "x" << window.iHeight;
        before = box.iId;
        ASSERT_TRUE(AppTest::PressKeys({"Return"}));
    }
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(pid, fd, output, status, WaitLimit)) << output;
}

namespace
{
// A package whose one attachment's stated digest is wrong: opening the attachment asks first.
std::string MakeChangedAttachmentPackage(const AppTest::ScratchFolder& folder)
{
    const std::string sample = AppTest::SamplePath("node-isdoc-pdf_test000.isdocx");
    LONG length = 0;
    const auto bytes = CsZipHelper::UnzipEntryByNameToMemory(CString(sample.c_str()), "FV-1_2021.isdoc", length);
    std::string document =
        bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length)) : "";
    const std::size_t end = document.rfind("</PaymentMeans>");
    if (end == std::string::npos)
    {
        return std::string();
    }
    document.insert(
        end + std::string("</PaymentMeans>").size(),
        std::string("<SupplementsList><Supplement><Filename>notes.txt</Filename><DigestMethod Algorithm=\"") +
            HashAlgorithm::UriSHA256 + "\"/><DigestValue>AAAA</DigestValue></Supplement></SupplementsList>");
    CArray<ts_ZipFileDef> files;
    files.Add(ts_ZipFileDef{CString(folder.Write("main.isdoc", document).c_str()), "FV-1_2021.isdoc"});
    files.Add(ts_ZipFileDef{CString(folder.Write("notes.txt", "Poznámka.\n").c_str()), "notes.txt"});
    const std::string package = folder.Path() + "/changed.isdocx";
    return CsZipHelper::CreateZipFromFileList(files, CString(package.c_str()), TRUE) ? package : std::string();
}
} // namespace

namespace
{
// Input to the program's window: a chord of keys ("Control_L+o") or "click x,y" on the screen, and the trace mark its
// effect makes, if any: the next input waits for it.
struct Step
{
    std::string input;
    const char* shown = nullptr;
};

enum class Document
{
    NotAnInvoice,
    Invoice,
    // The 10,000-line invoice.
    LongInvoice,
    // A package whose one attachment's digest is wrong (MakeChangedAttachmentPackage).
    ChangedAttachment,
};

// When the signal is sent a second time: at once, or once the program has begun to end.
enum class Repeat
{
    AtOnce,
    WhenEnding,
};

struct SignalCase
{
    const char* name;
    Document document;
    // Waited for in the trace; then the steps are taken one by one.
    const char* ready;
    std::vector<Step> steps;
    std::vector<std::string> settings;
    Repeat repeat;
    // The window thread stays in a long step: only the watchdog can end the program.
    bool stuck;
    // Files in the program's working folder before it starts, which the run must leave as they were.
    std::vector<std::string> files = {};
    // A worker's step, marked once the worker is held there (the settings' stall), waited for besides `ready`; and
    // the window thread's mark of the wait for that worker given up.
    const char* held = nullptr;
    const char* givenUp = nullptr;
    // A worker's step that the trace never shows after the normal exit: work the end gave up.
    const char* notAfterExit = nullptr;
};

const std::vector<SignalCase>& SignalCases()
{
    static const std::vector<SignalCase> cases = {
        // A file that is not an invoice, named at start-up: a message box before the main loop runs.
        {"MessageBox", Document::NotAnInvoice, "modal dialog shown", {}, {}, Repeat::WhenEnding, false},
        {"MessageBoxSignalRepeatedAtOnce", Document::NotAnInvoice, "modal dialog shown", {}, {}, Repeat::AtOnce, false},
        {"FileDialog",
         Document::Invoice,
         "start-up done",
         {{"Control_L+o", "modal dialog shown"}},
         {},
         Repeat::WhenEnding,
         false},
        // File > Zobrazit přílohu > the one attachment, whose digest is wrong: the question whether to open it.
        {"ChangedAttachmentQuestion",
         Document::ChangedAttachment,
         "file opened",
         {{"F10", "menu shown"},
          {"Down"},
          {"Down"},
          {"Down"},
          {"Right", "menu shown"},
          {"Return", "modal dialog shown"}},
         {},
         Repeat::WhenEnding,
         false},
        // The attachment's context menu, which runs a loop of its own: a click in the empty part of the document
        // tree (the lower left of the window) gives it the keys, its root's first child is the attachment.
        {"AttachmentContextMenu",
         Document::ChangedAttachment,
         "file opened",
         {{"click 130,720"}, {"Home"}, {"Right"}, {"Menu", "menu shown"}},
         {},
         Repeat::WhenEnding,
         false},
        // The File menu dropped down from the menu bar, with one of its submenus open.
        {"DropdownMenu",
         Document::ChangedAttachment,
         "file opened",
         {{"F10", "menu shown"}, {"Down"}, {"Down"}, {"Down"}, {"Right", "menu shown"}},
         {},
         Repeat::WhenEnding,
         false},
        // WebKit's print dialog, which GTK runs in a loop of its own, asked for by Ctrl+P once the page is shown.
        {"PrintDialog",
         Document::Invoice,
         "pane 4 loaded",
         {{"Control_L+p", "GTK dialog shown"}},
         {},
         Repeat::WhenEnding,
         false},
        // The same dialog's question before it replaces a file: Tab selects its one printer, the file printer, which
        // prints to the working folder, and Enter prints to the file there.
        {"PrintDialogReplaceQuestion",
         Document::Invoice,
         "pane 4 loaded",
         {{"Control_L+p", "GTK dialog shown"}, {"Tab"}, {"Return", "GTK dialog shown"}},
         {},
         Repeat::WhenEnding,
         false,
         // The file's name in the program's language, and in GTK's own.
         {"výstup.pdf", "output.pdf"}},
        // The start-up's reading of the long invoice, held on its worker at its end while the window goes on.
        {"StartUpReading",
         Document::LongInvoice,
         "main window active",
         {},
         {std::string(CsOpenTrace::StallVariable) + "=file read ahead"},
         Repeat::AtOnce,
         false,
         {},
         "file read ahead"},
        // The start-up's report page of the long invoice, held on its worker while the window goes on.
        {"StartUpReportPage",
         Document::LongInvoice,
         "main window active",
         {},
         {std::string(CsOpenTrace::StallVariable) + "=report page made ahead"},
         Repeat::WhenEnding,
         false,
         {},
         "report page made ahead"},
        // The start-up's reading of a package, held on its worker while the document library holds the package's main
        // document in its private folder.
        {"StartUpPackageReading",
         Document::ChangedAttachment,
         "main window active",
         {},
         {std::string(CsOpenTrace::StallVariable) + "=library file made"},
         Repeat::AtOnce,
         false,
         {},
         "library file made"},
        // The start-up's reading of the file's bytes, held on its worker (a file on a stalled share).
        {"StartUpBytesReading",
         Document::LongInvoice,
         "main window active",
         {},
         {std::string(CsOpenTrace::StallVariable) + "=document bytes being read"},
         Repeat::AtOnce,
         false,
         {},
         "document bytes being read",
         nullptr,
         "report page made ahead"},
        // F5 on the long invoice once it is open: the signal comes as its new reading starts, and the page made ahead
        // for it is given up, never finished after the end.
        {"F5OnALongInvoice",
         Document::LongInvoice,
         "start-up done",
         {{"F5", "document bytes being read"}},
         {},
         Repeat::WhenEnding,
         false,
         {},
         nullptr,
         nullptr,
         "report page made ahead"},
        // The window thread, in its main loop, stays a minute in the handler of its window's activation. (One that
        // has not entered its loop yet is still starting, and only the watchdog's limit would end it.)
        {"LongStep",
         Document::Invoice,
         "main window active",
         {},
         {std::string(CsOpenTrace::StallVariable) + "=main window active"},
         Repeat::AtOnce,
         true},
    };
    return cases;
}

// Takes one step; false when the input could not be given.
bool TakeStep(const Step& step)
{
    int x = 0;
    int y = 0;
    if (std::sscanf(step.input.c_str(), "click %d,%d", &x, &y) == 2)
    {
        return AppTest::ClickAt(x, y);
    }
    std::vector<std::string> chord;
    for (std::size_t start = 0; start <= step.input.size();)
    {
        const std::size_t plus = std::min(step.input.find('+', start), step.input.size());
        chord.push_back(step.input.substr(start, plus - start));
        start = plus + 1;
    }
    return AppTest::PressKeys(chord);
}
} // namespace

// A logout, kill or Ctrl+C while a modal dialog or a menu is open (a dialog's or a popup menu's nested loop running,
// a dropdown's grab held), while the start-up's work is held on a worker, or while the window thread is stuck in a long
// step ends the program with its private folder gone, and the document library's with the copy a reading on a worker
// holds: through its normal exit with status 0 from whatever was open or under way, however long a busy machine takes
// to close it, never waiting for the worker; with 128 + the signal, without the normal exit, from a stuck thread. The
// same signal again changes nothing. One test per case and signal, each a ctest entry of its own.
class GuiProgramSignals : public ProgramTest, public ::testing::WithParamInterface<std::tuple<std::size_t, int>>
{
protected:
    static void SetUpTestSuite()
    {
        s_pFixtures = new AppTest::ScratchFolder;
        s_strNotInvoice = s_pFixtures->Write("not an invoice.isdoc", "plain text\n");
        s_strPackage = MakeChangedAttachmentPackage(*s_pFixtures);
    }
    static void TearDownTestSuite()
    {
        delete s_pFixtures;
        s_pFixtures = nullptr;
    }
    static std::string PathOf(Document document)
    {
        switch (document)
        {
        case Document::NotAnInvoice:
            return s_strNotInvoice;
        case Document::ChangedAttachment:
            return s_strPackage;
        case Document::LongInvoice:
            return s_pFixtures->Write("dlouha.isdoc", InvoiceGenerator::Make602(10000));
        case Document::Invoice:
            break;
        }
        return AppTest::SamplePath("isdoc-pdf_test001.isdoc");
    }

    static AppTest::ScratchFolder* s_pFixtures;
    static std::string s_strNotInvoice;
    static std::string s_strPackage;
};
AppTest::ScratchFolder* GuiProgramSignals::s_pFixtures = nullptr;
std::string GuiProgramSignals::s_strNotInvoice;
std::string GuiProgramSignals::s_strPackage;

TEST_P(GuiProgramSignals, EndTheProgramFromAnyDialogMenuOrLongStep)
{
    const SignalCase& run = SignalCases().at(std::get<0>(GetParam()));
    const int endSignal = std::get<1>(GetParam());
    const std::string file = PathOf(run.document);
    ASSERT_FALSE(file.empty());
    const AppTest::ScratchFolder config;
    for (const std::string& name : run.files)
    {
        config.Write(name, "older");
    }
    pid_t pid = 0;
    const int fd =
        StartProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora", {file}, config.Path(), pid, run.settings);
    ASSERT_GE(fd, 0);
    const Reaper reaper{pid, fd};
    std::string output;
    for (const char* mark : {run.ready, run.held})
    {
        if (mark != nullptr)
        {
            ReadUntil(fd, output, mark, WaitLimit);
            ASSERT_NE(std::string::npos, output.find(mark)) << output;
        }
    }
    if (!run.steps.empty())
    {
        // Keys and clicks reach the window once it is active; before it is on the screen they are lost.
        ReadUntil(fd, output, "main window active", WaitLimit);
        ASSERT_NE(std::string::npos, output.find("main window active")) << output;
    }
    for (const Step& step : run.steps)
    {
        SCOPED_TRACE(step.input);
        const std::size_t before = step.shown != nullptr ? Occurrences(output, step.shown) : 0;
        ASSERT_TRUE(TakeStep(step));
        if (step.shown != nullptr)
        {
            ReadUntil(fd, output, step.shown, WaitLimit, before + 1);
            ASSERT_LT(before, Occurrences(output, step.shown)) << output;
        }
    }
    kill(pid, endSignal);
    if (run.repeat == Repeat::WhenEnding)
    {
        ReadUntil(fd, output, "ending on a signal", WaitLimit);
    }
    kill(pid, endSignal);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(pid, fd, output, status, WaitLimit))
        << "still running " << WaitLimit.count() << " s after the signal\n"
        << output;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << output;
    // A dialog or menu is ended and the program leaves through its normal exit, after it has taken the signal; a
    // stuck window thread is not waited for.
    EXPECT_EQ(run.stuck ? 128 + endSignal : 0, WEXITSTATUS(status)) << output;
    const std::size_t ending = output.find("ending on a signal");
    const std::size_t normalExit = output.find("normal exit");
    EXPECT_EQ(run.stuck, normalExit == std::string::npos) << output;
    EXPECT_TRUE(run.stuck || (ending != std::string::npos && ending < normalExit)) << output;
    // The held worker is not waited for: its work is given up.
    EXPECT_TRUE(run.givenUp == nullptr || output.find(run.givenUp) < normalExit) << output;
    EXPECT_TRUE(run.notAfterExit == nullptr || normalExit == std::string::npos ||
                output.find(run.notAfterExit, normalExit) == std::string::npos)
        << output;
    // A dialog that GTK runs in a loop of its own has returned before the window and its panes go: its caller, a
    // pane, goes on after the loop.
    if (output.find("GTK dialog shown") != std::string::npos)
    {
        const std::size_t returned = output.find("GTK dialog ended");
        EXPECT_LT(returned, output.find("main window closed on a signal")) << output;
    }
    EXPECT_EQ(std::vector<std::string>{}, FaultsIn(output)) << output;
    for (const std::string& name : run.files)
    {
        EXPECT_EQ("older", AppTest::ReadFile(config.Path() + "/" + name)) << name;
    }
    const std::vector<std::string> left = PrivateFolders(config.Path());
    EXPECT_TRUE(left.empty()) << left.front();
}

// The names are the ctest entries' names too (tests/viewer/app/CMakeLists.txt).
// "Gui" first, as every GUI test name begins: the tests without a display leave them out by that.
INSTANTIATE_TEST_SUITE_P(Gui, GuiProgramSignals,
                         ::testing::Combine(::testing::Range<std::size_t>(0, SignalCases().size()),
                                            ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
                         [](const ::testing::TestParamInfo<GuiProgramSignals::ParamType>& info) {
                             return std::string(SignalCases().at(std::get<0>(info.param)).name) + "_" +
                                    SignalName(std::get<1>(info.param));
                         });

namespace
{
// A moment of the program's start at which the signal comes, each told by an event the test sees.
enum class Moment
{
    // The launcher has run the viewer in its process (the process's program is the viewer now), whose libraries are
    // still loading.
    ViewerLoading,
    // The viewer has its handler and starts the toolkit.
    ToolkitStarting,
    // The window is up while the start-up's reading of the long invoice goes on on its worker.
    LongInvoiceReading,
};

struct StartMoment
{
    const char* name;
    Moment moment;
};

const std::vector<StartMoment>& StartMoments()
{
    static const std::vector<StartMoment> moments = {
        {"ViewerLoading", Moment::ViewerLoading},
        {"ToolkitStarting", Moment::ToolkitStarting},
        {"LongInvoiceReading", Moment::LongInvoiceReading},
    };
    return moments;
}

// Waits until the process runs the program (its /proc entry names it), looking as often as it can, so that the
// moment right after the exec is seen; false at the limit, which only guards against a hang.
bool WaitForExec(pid_t pid, const std::string& program, std::chrono::seconds limit)
{
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline)
    {
        char target[4096];
        const ssize_t length = readlink(link.c_str(), target, sizeof target);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == program)
        {
            return true;
        }
        std::this_thread::yield();
    }
    return false;
}
} // namespace

// A logout, kill or Ctrl+C at any moment of the program's start, from right after the launcher has run the viewer,
// whose libraries are then still loading, ends it with status 0, and neither the program's private folder nor the
// document library's stays in the temporary folder. One test per moment and signal, each a ctest entry of its own.
class GuiProgramStartSignals : public ProgramTest, public ::testing::WithParamInterface<std::tuple<std::size_t, int>>
{
};

TEST_P(GuiProgramStartSignals, EndTheProgramFromAnyMomentOfItsStart)
{
    const StartMoment& run = StartMoments().at(std::get<0>(GetParam()));
    const int endSignal = std::get<1>(GetParam());
    const AppTest::ScratchFolder config;
    const AppTest::ScratchFolder documents;
    const std::string file = documents.Write("dlouha.isdoc", InvoiceGenerator::Make602(10000));
    const std::string viewer = std::string(VELMORA_PROGRAM_DIR) + "/velmora-viewer";
    pid_t pid = 0;
    const int fd = StartProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora", {file}, config.Path(), pid);
    ASSERT_GE(fd, 0);
    const Reaper reaper{pid, fd};
    std::string output;
    if (run.moment == Moment::ViewerLoading)
    {
        ASSERT_TRUE(WaitForExec(pid, std::filesystem::canonical(viewer).string(), WaitLimit));
    }
    else
    {
        const char* mark = run.moment == Moment::ToolkitStarting ? "toolkit starting" : "start-up done";
        ReadUntil(fd, output, mark, WaitLimit);
        ASSERT_NE(std::string::npos, output.find(mark)) << output;
    }
    kill(pid, endSignal);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(pid, fd, output, status, WaitLimit))
        << "still running " << WaitLimit.count() << " s after the signal\n"
        << output;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                   << output;
    EXPECT_EQ(0, WEXITSTATUS(status)) << output;
    EXPECT_EQ(std::vector<std::string>{}, FaultsIn(output)) << output;
    const std::vector<std::string> left = PrivateFolders(config.Path());
    EXPECT_EQ(std::vector<std::string>{}, left);
}

INSTANTIATE_TEST_SUITE_P(Gui, GuiProgramStartSignals,
                         ::testing::Combine(::testing::Range<std::size_t>(0, StartMoments().size()),
                                            ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
                         [](const ::testing::TestParamInfo<GuiProgramStartSignals::ParamType>& info) {
                             return std::string(StartMoments().at(std::get<0>(info.param)).name) + "_" +
                                    SignalName(std::get<1>(info.param));
                         });

namespace
{
// A stage of a reading, held by the trace's stall: the mark it begins with, the status bar's line while it is held, the
// mark of the held work given up, and the mark of the stage after it, which work given up never reaches.
struct HeldStage
{
    const char* name;
    const char* held;
    UINT line;
    const char* givenUp;
    const char* next;
};

const std::vector<HeldStage>& HeldStages()
{
    static const std::vector<HeldStage> stages = {
        {"Read", "document bytes being read", ReaderText::ReadingFile, "reading given up", "document being parsed"},
        {"Parse", "document being parsed", ReaderText::ReadingFile, "reading given up", "schema being checked"},
        {"Schema", "schema being checked", ReaderText::CheckingSchema, "reading given up", "rules being checked"},
        {"Rules", "rules being checked", ReaderText::CheckingRules, "reading given up", "signature being verified"},
        {"Signature", "signature being verified", ReaderText::VerifyingSignature, "reading given up",
         "file read ahead"},
        // The page is made beside the reading, from the same bytes; the reading ends meanwhile.
        {"Page", "report page being made", ReaderText::PreparingPage, "report page given up", "report page made ahead"},
    };
    return stages;
}

std::string StatusLine(const CString& text)
{
    return std::string("status bar: ") + text.GetString();
}
} // namespace

// The program started on a file as a file manager starts it, with one stage of the file's reading held (a slow disk, a
// check that takes long): the window comes at once and answers, the status bar says what the reading is doing and,
// after a few seconds, for how long; F5 gives the held reading up, which goes no further (the stage after it never
// begins) while the new reading is held at the same stage; SIGTERM ends the program with status 0 and leaves nothing.
class GuiProgramHeldStages : public ProgramTest, public ::testing::WithParamInterface<std::size_t>
{
};

TEST_P(GuiProgramHeldStages, TheWindowComesAndAnswersAndAReadingGivenUpGoesNoFurther)
{
    const HeldStage& stage = HeldStages().at(GetParam());
    const AppTest::ScratchFolder config;
    pid_t pid = 0;
    const int fd =
        StartProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora", {AppTest::SamplePath("isdoc-pdf_test001.isdoc")},
                     config.Path(), pid, {std::string(CsOpenTrace::StallVariable) + "=" + stage.held});
    ASSERT_GE(fd, 0);
    const Reaper reaper{pid, fd};
    std::string output;
    const CString line = LoadResString(stage.line);
    // The line with its seconds, up to their number: a busy machine may tick past the first of them.
    CString lasting;
    lasting.Format(LoadResString(ReaderText::WorkLineSeconds).GetString(), line.GetString(), 7);
    const std::string lastingStart = StatusLine(lasting).substr(0, StatusLine(lasting).rfind('7'));
    for (const std::string& mark :
         {std::string(stage.held), std::string("main window active"), StatusLine(line), lastingStart})
    {
        ReadUntil(fd, output, mark, WaitLimit);
        ASSERT_NE(std::string::npos, output.find(mark)) << output;
    }
    for (const Step& step : {Step{"F10", "menu shown"}, Step{"Escape"}})
    {
        const std::size_t before = step.shown != nullptr ? Occurrences(output, step.shown) : 0;
        ASSERT_TRUE(TakeStep(step));
        if (step.shown != nullptr)
        {
            ReadUntil(fd, output, step.shown, WaitLimit, before + 1);
            ASSERT_LT(before, Occurrences(output, step.shown)) << output;
        }
    }
    // F5 reads the file anew: the held reading is given up, and the new one is held at the same stage.
    ASSERT_EQ(0u, Occurrences(output, stage.givenUp)) << output;
    ASSERT_TRUE(AppTest::PressKeys({"F5"}));
    ReadUntil(fd, output, stage.givenUp, WaitLimit);
    ASSERT_NE(std::string::npos, output.find(stage.givenUp)) << output;
    ReadUntil(fd, output, stage.held, WaitLimit, 2);
    ASSERT_EQ(2u, Occurrences(output, stage.held)) << output;
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(pid, fd, output, status, WaitLimit)) << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(std::string::npos, output.find("normal exit")) << output;
    EXPECT_EQ(0u, Occurrences(output, stage.next)) << output;
    EXPECT_EQ(std::vector<std::string>{}, FaultsIn(output)) << output;
    const std::vector<std::string> left = PrivateFolders(config.Path());
    EXPECT_EQ(std::vector<std::string>{}, left);
}

INSTANTIATE_TEST_SUITE_P(Gui, GuiProgramHeldStages, ::testing::Range<std::size_t>(0, HeldStages().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info)
                         { return std::string(HeldStages().at(info.param).name); });

// F5 pressed while the window thread is kept busy (here held by the trace until the signal), then SIGTERM: the key is
// handled after the signal, and starts no reading and no page; the program ends with status 0 and leaves nothing.
TEST_F(GuiProgram, AnF5QueuedBeforeAnEndSignalStartsNoReading)
{
    const AppTest::ScratchFolder config;
    pid_t pid = 0;
    const int fd =
        StartProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora", {AppTest::SamplePath("isdoc-pdf_test001.isdoc")},
                     config.Path(), pid, {std::string(CsOpenTrace::HoldVariable) + "=main window active"});
    ASSERT_GE(fd, 0);
    const Reaper reaper{pid, fd};
    std::string output;
    ReadUntil(fd, output, "main window active", WaitLimit);
    ASSERT_NE(std::string::npos, output.find("main window active")) << output;
    ASSERT_TRUE(AppTest::PressKeys({"F5"}));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(pid, fd, output, status, WaitLimit)) << output;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // The start-up's reading and page alone.
    EXPECT_EQ(1u, Occurrences(output, "document bytes being read")) << output;
    EXPECT_EQ(1u, Occurrences(output, "report page being made")) << output;
    EXPECT_EQ(std::vector<std::string>{}, PrivateFolders(config.Path()));
}
