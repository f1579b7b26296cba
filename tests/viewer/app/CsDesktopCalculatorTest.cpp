// SPDX-License-Identifier: MIT
#include "viewer/app/CsDesktopCalculator.h"

#include "AppTestSupport.h"
#include "viewer/toolkit/CsLauncher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Checks how a desktop calculator is looked up in the folders of a PATH text and then started.
// MakeProgram writes a small script and sets the owner's execute bit only on request, so the first
// test can lay out usable and unusable candidates for Find. The second test sets PATH itself and
// puts a RecordingLauncher in place, which starts nothing and keeps the path it was given.
std::string MakeProgram(const AppTest::ScratchFolder& scratch, const std::string& name, bool executable)
{
    const std::string path = scratch.Write(name, "#!/bin/sh\n");
    if (executable)
    {
        std::filesystem::permissions(path, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    }
    return path;
}

class RecordingLauncher : public ICsLauncher
{
public:
    BOOL Open(const CString&) override { return FALSE; }
    BOOL StartProgram(const CString& program) override
    {
        m_lstStarted.push_back(program.GetString());
        // Start's success depends on this answer, which the second test expects to be true.
        return TRUE;
    }
    std::vector<std::string> m_lstStarted;
};
} // namespace

TEST(CsDesktopCalculatorTest, FindsThePreferredCalculatorThatIsAnExecutableFile)
{
    AppTest::ScratchFolder scratch;
    const std::string a = scratch.Path() + "/a";
    const std::string b = scratch.Path() + "/b";
    const std::string c = scratch.Path() + "/c";
    MakeProgram(scratch, "a/xcalc", true);
    const std::string gnome = MakeProgram(scratch, "b/gnome-calculator", true);
    MakeProgram(scratch, "c/kcalc", false);
    // Folders normally carry execute bits as well, so a check of the permission alone would accept
    // this one.
    std::filesystem::create_directories(c + "/galculator");
    struct Case
    {
        const char* name;
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {"the preference order wins over the folder order", a + ":" + b, gnome},
        {"the only calculator", a, a + "/xcalc"},
        {"trailing slash and empty entries", "::" + a + "/:", a + "/xcalc"},
        {"not executable, and a folder of that name", c, ""},
        {"relative folders are skipped", "a:b", ""},
        {"empty PATH", "", ""},
    };
    const std::filesystem::path current = std::filesystem::current_path();
    // From here "a:b" names folders that do hold calculators, so that row is empty because
    // relative entries are skipped, not because nothing is there.
    std::filesystem::current_path(scratch.Path());
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.expected, CsDesktopCalculator::Find(CString(row.path)).GetString());
    }
    std::filesystem::current_path(current);
}

TEST(CsDesktopCalculatorTest, StartGoesThroughTheLauncherWithTheFullPath)
{
    AppTest::ScratchFolder scratch;
    const std::string galculator = MakeProgram(scratch, "galculator", true);
    RecordingLauncher launcher;
    CsLauncher::Set(&launcher);
    {
        AppTest::ScopedEnv path("PATH", scratch.Path().c_str());
        EXPECT_TRUE(CsDesktopCalculator::Start());
    }
    {
        AppTest::ScopedEnv path("PATH", (scratch.Path() + "/none").c_str());
        EXPECT_FALSE(CsDesktopCalculator::Start());
    }
    // The launcher is a local object registered by pointer, so it is taken out before it goes out
    // of scope.
    CsLauncher::Set(nullptr);
    // Two calls of Start leave one entry: the one that found no calculator must not reach the
    // launcher.
    ASSERT_EQ(1u, launcher.m_lstStarted.size());
    EXPECT_EQ(galculator, launcher.m_lstStarted[0]);
}
