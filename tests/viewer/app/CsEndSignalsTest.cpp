// SPDX-License-Identifier: MIT
#include "viewer/app/CsEndSignals.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

// The watchdog's removal takes a folder with nested folders and files, and removes a link inside it without
// following it: what the link points at, outside the folder, stays.
TEST(CsEndSignalsTest, RemoveFolderTreeRemovesEverythingAndFollowsNoLink)
{
    const AppTest::ScratchFolder scratch;
    const std::string outside = scratch.Write("outside/kept.txt", "kept");
    const std::string folder = scratch.Path() + "/velmora-test";
    std::filesystem::create_directories(folder + "/a/b/c");
    for (int i = 0; i < 300; ++i)
    {
        scratch.Write("velmora-test/a/page-" + std::to_string(i) + ".html", "<p>page</p>");
    }
    scratch.Write("velmora-test/a/b/c/deep.txt", "deep");
    std::filesystem::create_directory_symlink(scratch.Path() + "/outside", folder + "/link");
    std::filesystem::create_symlink(outside, folder + "/a/file-link");

    EXPECT_TRUE(CsEndSignals::RemoveFolderTree(folder.c_str()));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder)));
    EXPECT_EQ("kept", AppTest::ReadFile(outside));
    EXPECT_TRUE(CsEndSignals::RemoveFolderTree(folder.c_str())) << "an absent folder is gone already";
}
