// SPDX-License-Identifier: MIT
// The program as users start it: the launcher, which runs the viewer beside it.
#include "AppTestSupport.h"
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

// Runs the program with these arguments, the start-up trace on and a folder of its own for its settings and pages
// (also its working folder), collects its standard error until `until` appears in it (then ends the program with
// endSignal) or it ends by itself.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& configFolder, const std::string& until, int endSignal = SIGTERM)
{
    ProgramRun run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, configFolder.c_str());
    // The program's own settings; any of the same names in this environment are left out.
    std::vector<std::string> settings = {std::string(CsOpenTrace::Variable) + "=1", "XDG_CONFIG_HOME=" + configFolder,
                                         // Its pages too, where a test can see that they are gone.
                                         "TMPDIR=" + configFolder};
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
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0)
    {
        close(pipeFds[0]);
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline && run.output.find(until) == std::string::npos)
    {
        pollfd wait{pipeFds[0], POLLIN, 0};
        if (poll(&wait, 1, 200) > 0)
        {
            char buffer[4096];
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            ended = n <= 0;
            run.output.append(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
        }
    }
    close(pipeFds[0]);
    int status = 0;
    if (!ended || waitpid(pid, &status, WNOHANG) == 0)
    {
        kill(pid, endSignal);
    }
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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
// the program does not stop at the arguments (names beginning with "-" and a leading "--" included).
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
    };
    for (const Case& run : cases)
    {
        const AppTest::ScratchFolder folder;
        std::filesystem::copy_file(invoice, folder.Path() + "/-dash.isdoc");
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
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(config.Path()))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("velmora-", 0) == 0)
            {
                left.push_back(name);
            }
        }
        EXPECT_TRUE(left.empty()) << left.front();
    }
}
