// SPDX-License-Identifier: MIT
#include "viewer/app/CsAccountingHandOver.h"

#include "AppTestSupport.h"
#include "viewer/toolkit/CsLauncher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Tests the hand-over of a document to the accounting program in three steps: building the
// qvnisdoc: URL from a path, passing it to the launcher, and finding the program among the running
// processes. The launch test swaps in a launcher that only records, so nothing is really opened.
// The process test runs a real child process and must end and reap it itself.
extern char** environ;

namespace
{
class RecordingLauncher : public ICsLauncher
{
public:
    BOOL Open(const CString& target) override
    {
        m_lstOpened.push_back(target.GetString());
        return TRUE;
    }
    std::vector<std::string> m_lstOpened;
};
} // namespace

TEST(CsAccountingHandOverTest, UrlEncodesEveryCharacterThatCouldChangeItsMeaning)
{
    struct Case
    {
        const char* name;
        const char* path;
        const char* url;
    };
    // Escaping goes by UTF-8 byte, so č (C4 8D) becomes %C4%8D; the apostrophe, $ and a leading
    // dash are expected unchanged.
    const Case cases[] = {
        {"blanks and diacritics", "/home/jana/Faktury/Faktura č. 7 – říjen.isdoc",
         "qvnisdoc:%2Fhome%2Fjana%2FFaktury%2FFaktura%20%C4%8D.%207%20%E2%80%93%20%C5%99%C3%ADjen.isdoc"},
        {"drive colon and backslashes", "C:\\Doklady\\a b.isdoc", "qvnisdoc:C%3A%5CDoklady%5Ca%20b.isdoc"},
        {"characters of URLs and shells", "/tmp/a&b=c?d#e%f;g'h\"i$j`k.isdoc",
         "qvnisdoc:%2Ftmp%2Fa%26b%3Dc%3Fd%23e%25f%3Bg'h%22i$j%60k.isdoc"},
        {"a leading dash stays after the scheme", "-x.isdoc", "qvnisdoc:-x.isdoc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(c.url), CsAccountingHandOver::ImportUrl(CString(c.path)).GetString());
    }
}

TEST(CsAccountingHandOverTest, LaunchHandsTheUrlToTheLauncherOnly)
{
    RecordingLauncher launcher;
    CsLauncher::Set(&launcher);
    // An empty path must fail without reaching the launcher, which the count of one below
    // confirms.
    EXPECT_FALSE(CsAccountingHandOver::Launch(CString()));
    EXPECT_TRUE(CsAccountingHandOver::Launch(CString("/tmp/Faktura 1.isdoc")));
    // Reset before the ASSERT, which may return early and would leave the launcher set to a
    // destroyed local.
    CsLauncher::Set(nullptr);
    ASSERT_EQ(1u, launcher.m_lstOpened.size());
    EXPECT_EQ("qvnisdoc:%2Ftmp%2FFaktura%201.isdoc", launcher.m_lstOpened[0]);
}

TEST(CsAccountingHandOverTest, RunningCheckFindsTheProcessIgnoringCase)
{
    // A copy of sleep under the accounting program's name in another case runs for the check.
    AppTest::ScratchFolder scratch;
    const std::string program = scratch.Path() + "/qVNTX.EXE";
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    EXPECT_FALSE(CsAccountingHandOver::IsAccountingRunning(CString("Qvntx.exe")));

    // argv takes writable char pointers, hence the local strings.
    std::string name = program;
    std::string seconds = "30";
    char* argv[] = {name.data(), seconds.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(0, posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ));
    bool found = false;
    // Up to 100 tries 20 ms apart, about 2 seconds, for the process to show up.
    for (int i = 0; i < 100 && !found; ++i)
    {
        found = CsAccountingHandOver::IsAccountingRunning(CString("Qvntx.exe")) != FALSE;
        if (!found)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_TRUE(found);
    // The whole name must match: without the extension, or empty, nothing is found.
    EXPECT_FALSE(CsAccountingHandOver::IsAccountingRunning(CString("Qvntx")));
    EXPECT_FALSE(CsAccountingHandOver::IsAccountingRunning(CString()));
    kill(pid, SIGTERM);
    // Until it is reaped, the ended child keeps its entry in the process table, which could
    // disturb the last check.
    waitpid(pid, nullptr, 0);
    EXPECT_FALSE(CsAccountingHandOver::IsAccountingRunning(CString("Qvntx.exe")));
}
