// SPDX-License-Identifier: MIT
// The scratch folders' clean-up, which runs after every test that writes files, on a CI machine as root too.
#include "tests/ScratchFolder.h"

#include "Sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

namespace
{
unsigned ModeOf(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777u : 0u;
}
} // namespace

// Whatever a scratch folder's links point at keeps its mode when the folder goes, however it is linked (from the top
// or from inside a folder the test left read-only, to a file or to a folder), and the folder goes whole.
TEST(ScratchFolderTest, RemovalLeavesWhatItsLinksPointAtAlone)
{
    const TestFiles::ScratchFolder outside("scratch-test");
    const std::string file = outside.Write("file", "x");
    const std::string folder = outside.Path() + "/folder";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(0, chmod(file.c_str(), 0400));
    ASSERT_EQ(0, chmod(folder.c_str(), 0500));
    const auto fill = [&](const std::string& root)
    {
        const std::string inner = root + "/inner";
        std::filesystem::create_directory(inner);
        for (const std::string& at : {root, inner})
        {
            EXPECT_EQ(0, symlink(file.c_str(), (at + "/to-file").c_str()));
            EXPECT_EQ(0, symlink(folder.c_str(), (at + "/to-folder").c_str()));
            EXPECT_EQ(0, symlink("missing", (at + "/dangling").c_str()));
        }
        EXPECT_EQ(0, chmod(inner.c_str(), 0500));
        EXPECT_EQ(0, chmod(root.c_str(), 0500));
    };
    const struct
    {
        const char* name;
        std::function<std::string()> fillAndRemove;
    } fixtures[] = {
        {"the shared scratch folder",
         [&]
         {
             const TestFiles::ScratchFolder scratch("scratch-test");
             fill(scratch.Path());
             return scratch.Path();
         }},
        {"the common tests' sandbox",
         [&]
         {
             const Sandbox sandbox;
             fill(sandbox.Path());
             return sandbox.Path();
         }},
    };
    for (const auto& fixture : fixtures)
    {
        SCOPED_TRACE(fixture.name);
        const std::string removed = fixture.fillAndRemove();
        std::error_code error;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(removed, error))) << removed;
        EXPECT_EQ(0400u, ModeOf(file));
        EXPECT_EQ(0500u, ModeOf(folder));
    }
}
