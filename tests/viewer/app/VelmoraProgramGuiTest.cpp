// SPDX-License-Identifier: MIT
// The program as users start it: the launcher, which runs the viewer beside it.
#include "AppTestDrag.h"
#include "AppTestSupport.h"
#include "common/HashAlgorithm.h"
#include "isdoc/io/CsZipHelper.h"
#include "viewer/app/CsOpenTrace.h"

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
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{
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
    return pipeFds[0];
}

// Reads the program's standard error into output until `until` appears in it, the program closes it, or the time is
// up. False when the program closed it.
bool ReadUntil(int fd, std::string& output, const std::string& until, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && (until.empty() || output.find(until) == std::string::npos))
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
    const bool ended = !ReadUntil(fd, run.output, until, std::chrono::seconds(60));
    close(fd);
    int status = 0;
    if (!ended || waitpid(pid, &status, WNOHANG) == 0)
    {
        kill(pid, endSignal);
    }
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The private folders (velmora-...) in the folder.
std::vector<std::string> PrivateFolders(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("velmora-", 0) == 0)
        {
            found.push_back(name);
        }
    }
    return found;
}
} // namespace

TEST(GuiProgram, TheLauncherRunsTheViewerOnTheFile)
{
    const AppTest::ScratchFolder config;
    const ProgramRun run = RunProgram(std::string(VELMORA_PROGRAM_DIR) + "/velmora",
                                      {AppTest::SamplePath("isdoc-pdf_test001.isdoc")}, config.Path(), "file opened");
    EXPECT_NE(std::string::npos, run.output.find("start-up reading taken over")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("file opened")) << run.output;
}

TEST(GuiProgram, TheLauncherWithoutTheViewerSaysSoAndFails)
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
TEST(GuiProgram, TheFirstOfSeveralFilesIsOpened)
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
        const ProgramRun result = RunProgram(program, run.arguments, folder.Path(), "start-up done");
        ASSERT_NE(std::string::npos, result.output.find("start-up done")) << result.output;
        EXPECT_EQ(run.opened, result.output.find("file opened") != std::string::npos) << result.output;
        EXPECT_EQ(run.opened, result.output.find("start-up reading taken over") != std::string::npos) << result.output;
        // A failed open would say so in a message box.
        EXPECT_TRUE(!run.opened || result.output.find("modal dialog shown") == std::string::npos) << result.output;
    }
}

// A FIFO named like a package, given on the command line, is refused without being waited on: the window's events keep
// running (its pages load) while the box that says the file is no ISDOC document is open.
TEST(GuiProgram, AFifoOnTheCommandLineIsRefusedAndTheWindowKeepsRunning)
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
TEST(GuiProgram, LibraryFoldersOfEndedRunsGoAndLiveOnesStay)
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
TEST(GuiProgram, EndingSignalsLeaveNoPrivateFolderAndLeftoversGoAtStartUp)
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
        const std::vector<std::string> left = PrivateFolders(config.Path());
        EXPECT_TRUE(left.empty()) << left.front();
    }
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

// A logout, kill or Ctrl+C while a modal dialog or a menu is open (a dialog's or a popup menu's nested loop running,
// a dropdown's grab held) or while the window thread is stuck in a long step ends the program within two seconds,
// with its private folder gone: through its normal exit with status 0 from whatever was open, with 128 + the signal
// from a stuck thread. The same signal again a moment later changes nothing.
TEST(GuiProgramSignals, EndingSignalsEndTheProgramFromAnyDialogMenuOrLongStep)
{
    const std::string program = std::string(VELMORA_PROGRAM_DIR) + "/velmora";
    const AppTest::ScratchFolder fixtures;
    const std::string notInvoice = fixtures.Write("not an invoice.isdoc", "plain text\n");
    const std::string invoice = AppTest::SamplePath("isdoc-pdf_test001.isdoc");
    const std::string package = MakeChangedAttachmentPackage(fixtures);
    ASSERT_FALSE(package.empty());
    struct Case
    {
        const char* name;
        std::string file;
        // Waited for in the trace, then the steps are taken one by one (a chord of keys, or "click x,y" on the
        // screen), then what they open is waited for in the trace.
        const char* ready;
        std::vector<std::string> steps;
        const char* shown;
        std::vector<std::string> settings;
        int repeatAfterMs;
        bool stuck;
    };
    const Case cases[] = {
        // A file that is not an invoice, named at start-up: a message box before the main loop runs.
        {"message box", notInvoice, "modal dialog shown", {}, nullptr, {}, 1000, false},
        {"message box, signal repeated at once", notInvoice, "modal dialog shown", {}, nullptr, {}, 50, false},
        {"file dialog", invoice, "start-up done", {"Control_L+o"}, "modal dialog shown", {}, 1000, false},
        // File > Zobrazit přílohu > the one attachment, whose digest is wrong: the question whether to open it.
        {"changed attachment question",
         package,
         "start-up done",
         {"F10", "Down", "Down", "Down", "Right", "Return"},
         "modal dialog shown",
         {},
         1000,
         false},
        // The attachment's context menu, which runs a loop of its own: a click in the empty part of the document
        // tree (the lower left of the window) gives it the keys, its root's first child is the attachment.
        {"attachment's context menu",
         package,
         "start-up done",
         {"click 130,720", "Home", "Right", "Menu"},
         "menu shown",
         {},
         1000,
         false},
        // The File menu dropped down from the menu bar, with one of its submenus open.
        {"dropdown menu",
         package,
         "start-up done",
         {"F10", "Down", "Down", "Down", "Right"},
         "menu shown",
         {},
         1000,
         false},
        // The window thread stays a minute in the open of the file named at start-up.
        {"long step",
         invoice,
         "reading the file",
         {},
         nullptr,
         {std::string(CsOpenTrace::StallVariable) + "=reading the file"},
         1000,
         true},
    };
    for (const Case& run : cases)
    {
        for (const int endSignal : {SIGTERM, SIGINT, SIGHUP})
        {
            SCOPED_TRACE(std::string(run.name) + ", signal " + std::to_string(endSignal));
            const AppTest::ScratchFolder config;
            pid_t pid = 0;
            const int fd = StartProgram(program, {run.file}, config.Path(), pid, run.settings);
            ASSERT_GE(fd, 0);
            std::string output;
            ReadUntil(fd, output, run.ready, std::chrono::seconds(60));
            EXPECT_NE(std::string::npos, output.find(run.ready)) << output;
            if (!run.steps.empty())
            {
                // The window gets the input once it has settled.
                ReadUntil(fd, output, "", std::chrono::milliseconds(500));
                for (const std::string& step : run.steps)
                {
                    int x = 0;
                    int y = 0;
                    if (std::sscanf(step.c_str(), "click %d,%d", &x, &y) == 2)
                    {
                        EXPECT_TRUE(AppTest::ClickAt(x, y));
                        ReadUntil(fd, output, "", std::chrono::milliseconds(200));
                        continue;
                    }
                    std::vector<std::string> chord;
                    for (std::size_t start = 0; start <= step.size();)
                    {
                        const std::size_t plus = std::min(step.find('+', start), step.size());
                        chord.push_back(step.substr(start, plus - start));
                        start = plus + 1;
                    }
                    EXPECT_TRUE(AppTest::PressKeys(chord));
                    ReadUntil(fd, output, "", std::chrono::milliseconds(200));
                }
                ReadUntil(fd, output, run.shown, std::chrono::seconds(10));
                EXPECT_NE(std::string::npos, output.find(run.shown)) << output;
            }
            // The dialog's or menu's loop is running by now.
            ReadUntil(fd, output, "", std::chrono::milliseconds(300));
            const auto sent = std::chrono::steady_clock::now();
            kill(pid, endSignal);
            int status = 0;
            pid_t ended = 0;
            bool repeated = false;
            while (ended == 0 && std::chrono::steady_clock::now() - sent < std::chrono::seconds(10))
            {
                ReadUntil(fd, output, "", std::chrono::milliseconds(20));
                ended = waitpid(pid, &status, WNOHANG);
                if (ended == 0 && !repeated &&
                    std::chrono::steady_clock::now() - sent >= std::chrono::milliseconds(run.repeatAfterMs))
                {
                    kill(pid, endSignal);
                    repeated = true;
                }
            }
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
            // What the program wrote last, up to its end.
            if (ended != 0)
            {
                ReadUntil(fd, output, "", std::chrono::seconds(1));
            }
            close(fd);
            if (ended == 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "still running after 10 s\n" << output;
                continue;
            }
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                           << output;
            // A dialog or menu is ended and the program leaves through its normal exit; a stuck window thread is not
            // waited for beyond the watchdog's grace.
            EXPECT_EQ(run.stuck ? 128 + endSignal : 0, WEXITSTATUS(status)) << output;
            EXPECT_EQ(!run.stuck, output.find("normal exit") != std::string::npos) << output;
            EXPECT_LT(took.count(), 2000);
            const std::vector<std::string> left = PrivateFolders(config.Path());
            EXPECT_TRUE(left.empty()) << left.front();
        }
    }
}
