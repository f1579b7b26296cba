// SPDX-License-Identifier: MIT
#include "viewer/app/CsTempFolder.h"

#include "AppTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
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

// The exit removes the folder before the toolkit destroys a window it had not destroyed yet; the pane's deletion of
// its page then makes no new folder, which nothing would remove.
TEST(CsTempFolderTest, APageDeletedAfterTheFolderWentMakesNoNewFolder)
{
    AppTest::ScratchFolder scratch;
    CsTempFolder::Remove();
    AppTest::ScopedEnv tmp("TMPDIR", scratch.Path().c_str());
    const CString page = CsTempFolder::WriteNewFile("html", "<p>1</p>");
    ASSERT_EQ(0, page.Find(scratch.Path().c_str()));

    CsTempFolder::Remove();
    CsTempFolder::DeleteFile(page);
    EXPECT_FALSE(CsTempFolder::Holds(page));
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
}

// Folders left by runs that ended without their exit are removed at start-up; a live run's folder (its owner record
// locked), a folder without a record, another program's folder and a link are kept.
TEST(CsTempFolderTest, LeftoversOfEndedRunsGoAndLiveFoldersStay)
{
    AppTest::ScratchFolder scratch;
    CsTempFolder::Remove();
    AppTest::ScopedEnv tmp("TMPDIR", scratch.Path().c_str());
    const std::string base = scratch.Path();
    auto makeFolder = [&](const std::string& name, bool record)
    {
        const std::string folder = base + "/" + name;
        EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
        if (record)
        {
            scratch.Write(name + "/owner", "12345\n");
            scratch.Write(name + "/page-abc.html", "<p>invoice</p>");
        }
        return folder;
    };
    const std::string ended = makeFolder("velmora-ended", true);
    const std::string live = makeFolder("velmora-live", true);
    const std::string unrecorded = makeFolder("velmora-new", false);
    const std::string other = makeFolder("other-ended", true);
    ASSERT_EQ(0, symlink(ended.c_str(), (base + "/velmora-link").c_str()));
    // A live run holds its record locked; a lock on another open description of the file conflicts with it.
    const int liveLock = open((live + "/owner").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(liveLock, 0);
    ASSERT_EQ(0, flock(liveLock, LOCK_EX | LOCK_NB));

    // This run's own folder is recorded and locked too, so another run leaves it alone.
    const CString own = CsTempFolder::GetPath();
    ASSERT_EQ(0u, std::string(own.GetString()).rfind(base + "/velmora-", 0));
    const int ownRecord = open((std::string(own.GetString()) + "/owner").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(ownRecord, 0);
    EXPECT_NE(0, flock(ownRecord, LOCK_EX | LOCK_NB));
    EXPECT_EQ(std::to_string(getpid()) + "\n", AppTest::ReadFile(std::string(own.GetString()) + "/owner"));
    close(ownRecord);

    EXPECT_EQ(1, CsTempFolder::RemoveLeftovers());
    EXPECT_NE(0, access(ended.c_str(), F_OK));
    for (const std::string& kept : {live, unrecorded, other, std::string(own.GetString())})
    {
        EXPECT_EQ(0, access(kept.c_str(), F_OK)) << kept;
    }
    struct stat info = {};
    EXPECT_EQ(0, lstat((base + "/velmora-link").c_str(), &info));

    // Once the live run has ended, its folder goes as well.
    close(liveLock);
    EXPECT_EQ(1, CsTempFolder::RemoveLeftovers());
    EXPECT_NE(0, access(live.c_str(), F_OK));
    CsTempFolder::Remove();
}
