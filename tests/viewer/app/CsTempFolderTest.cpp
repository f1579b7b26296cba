// SPDX-License-Identifier: MIT
#include "viewer/app/CsTempFolder.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

TEST(CsTempFolderTest, PagesAreNewPrivateFilesOfOneFolder)
{
    const CString folder = CsTempFolder::GetPath();
    ASSERT_FALSE(folder.IsEmpty());
    struct stat info = {};
    ASSERT_EQ(0, stat(folder.GetString(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777u);

    const CString first = CsTempFolder::WriteNewFile("html", "<p>1</p>");
    const CString second = CsTempFolder::WriteNewFile("html", "<p>2</p>");
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(0, first.Find(folder));
    EXPECT_EQ(".html", first.Right(5));
    EXPECT_EQ("<p>1</p>", AppTest::ReadFile(first.GetString()));
    ASSERT_EQ(0, stat(first.GetString(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);

    CsTempFolder::DeleteFile(first);
    EXPECT_NE(0, access(first.GetString(), F_OK));

    // Files outside the folder are never deleted through it.
    AppTest::ScratchFolder scratch;
    const std::string outside = scratch.Write("keep.html", "x");
    CsTempFolder::DeleteFile(CString(outside));
    EXPECT_EQ(0, access(outside.c_str(), F_OK));

    CsTempFolder::Remove();
    EXPECT_NE(0, access(folder.GetString(), F_OK));
    EXPECT_NE(folder, CsTempFolder::GetPath());
}
