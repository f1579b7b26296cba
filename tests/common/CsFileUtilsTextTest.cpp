// SPDX-License-Identifier: MIT
#include "Sandbox.h"
#include "common/CsFileUtils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// GoogleTest builds a fresh fixture object for each test, so each test gets its own m_sandbox and
// files made by one test are not expected by another.
class CsFileUtilsTextTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test works with paths
    // from an invalid sandbox.
    void SetUp() override { ASSERT_TRUE(m_sandbox.IsValid()); }
    Sandbox m_sandbox;
};

void IgnoreLine(const CString&) {}

// Counts direct entries only, files and folders alike, without descending. The tests use it to
// notice stray files. The iterator throws if the folder cannot be opened.
size_t EntryCount(const std::string& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
    {
        ++count;
    }
    return count;
}
} // namespace

TEST_F(CsFileUtilsTextTest, WriteRespectsOverwriteAndReadStopsAtNul)
{
    const CString path = m_sandbox.Text("a.txt");
    m_sandbox.Write("a.txt", "old");

    // The third argument decides whether an existing target may be replaced. With FALSE the call
    // must fail before touching the content.
    EXPECT_FALSE(CsFileUtils::WriteTextFile(path, "new", FALSE, FALSE));
    EXPECT_EQ("old", m_sandbox.Read("a.txt"));
    // A folder occupies the name just as a file does, so the write below is refused too. It also
    // counts as an entry further down.
    std::filesystem::create_directory(m_sandbox.Path("folder"));
    EXPECT_FALSE(CsFileUtils::WriteTextFile(m_sandbox.Text("folder"), "x", FALSE, FALSE));

    EXPECT_TRUE(CsFileUtils::WriteTextFile(path, "line 1\nline 2\n", TRUE, FALSE));
    EXPECT_STREQ("line 1\nline 2\n", CsFileUtils::ReadTextFile(path, FALSE).GetString());
    EXPECT_TRUE(CsFileUtils::WriteTextFile(m_sandbox.Text("b.txt"), "b", FALSE, TRUE));
    EXPECT_EQ("b", m_sandbox.Read("b.txt"));
    // The three are a.txt, b.txt and folder.
    EXPECT_EQ(3u, EntryCount(m_sandbox.Path())); // no temporary file left behind

    // The explicit length of 5 keeps the NUL and "cd" in the string; built from the literal alone,
    // it would already end after "ab" and prove nothing about the reader.
    m_sandbox.Write("nul.bin", std::string("ab\0cd", 5));
    EXPECT_STREQ("ab", CsFileUtils::ReadTextFile(m_sandbox.Text("nul.bin"), TRUE).GetString());
    EXPECT_TRUE(CsFileUtils::ReadTextFile(m_sandbox.Text("missing.txt"), FALSE).IsEmpty());
}

// A replacement takes the permissions of the file it replaces, or those of any new file under the umask, which
// stays as it was (it is never set to 0 and back while other threads create files).
TEST_F(CsFileUtilsTextTest, ReplacementsKeepTheTargetsModeAndLeaveTheUmask)
{
    // The umask belongs to the whole process, so it is saved here and put back at the end. With
    // 027 a new file asked for as 0666 ends up as 0640.
    const mode_t saved = ::umask(027);
    // Keeps only the permission and set-id/sticky bits. A failed stat yields 07777, which matches
    // none of the expected modes, so a missing file fails the comparison.
    auto modeOf = [](const std::string& path)
    {
        struct stat info
        {
        };
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 07777u;
    };
    EXPECT_TRUE(CsFileUtils::WriteTextFile(m_sandbox.Text("new.txt"), "n", TRUE, FALSE));
    EXPECT_EQ(0640u, modeOf(m_sandbox.Path("new.txt")));
    m_sandbox.Write("kept.txt", "old");
    ::chmod(m_sandbox.Path("kept.txt").c_str(), 0604);
    // Mode 0604 cannot come from creation under this umask, since 0604 & ~027 is 0600. The read
    // bit for others survives only if the mode is taken over from the old file explicitly.
    EXPECT_TRUE(CsFileUtils::WriteTextFile(m_sandbox.Text("kept.txt"), "new", TRUE, FALSE));
    EXPECT_EQ(0604u, modeOf(m_sandbox.Path("kept.txt")));
    EXPECT_EQ("new", m_sandbox.Read("kept.txt"));

    CString temp;
    // On success the caller owns both the open descriptor and the file named in temp, hence the
    // close and unlink below.
    const int fd = CsFileUtils::CreateReplacementFile(m_sandbox.Text("kept.txt"), temp);
    ASSERT_GE(fd, 0);
    // Position 0 means the temporary name starts with the full target path plus a dot, so the file
    // lies in the target's own folder.
    EXPECT_EQ(0, temp.Find(m_sandbox.Text("kept.txt.")));
    EXPECT_EQ(0604u, modeOf(temp.GetString()));
    ::close(fd);
    ::unlink(temp.GetString());
    EXPECT_EQ(-1, CsFileUtils::CreateReplacementFile(m_sandbox.Text("no/such/folder.txt"), temp));
    // umask returns the previous mask while setting the new one, so this one call checks that 027
    // is still in force and restores the saved value.
    EXPECT_EQ(027u, ::umask(saved));
}

// A write that fails after the file was opened (here: the file-size limit) is reported and leaves the old content.
TEST_F(CsFileUtilsTextTest, WriteErrorIsReportedAndKeepsTheTarget)
{
    const CString path = m_sandbox.Text("keep.txt");
    m_sandbox.Write("keep.txt", "keep");
    // The size limit and the ignored signal apply to a whole process, so they are set in a child
    // and the test runner keeps its own settings.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default SIGXFSZ kills the process. Ignored, it lets the write past the limit fail
        // with an error that WriteTextFile can report.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are both 16 bytes, far below the 4096 characters written, so at most
        // the first 16 bytes can reach the file.
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        const BOOL written = CsFileUtils::WriteTextFile(path, CString('x', 4096), TRUE, TRUE);
        // _exit runs no destructors or exit handlers, so the child's copy of m_sandbox, which
        // refers to the parent's folder, is not destroyed here. Exit code 0 means the failure was
        // reported.
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // WEXITSTATUS has a meaning only after a normal exit; a child killed by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("keep", m_sandbox.Read("keep.txt"));
    EXPECT_EQ(1u, EntryCount(m_sandbox.Path()));
}

TEST_F(CsFileUtilsTextTest, AppendAndLines)
{
    const CString path = m_sandbox.Text("log.txt");
    // The file does not exist yet, so the first append also has to create it.
    EXPECT_TRUE(CsFileUtils::AppendTextToFile(path, "one\n", FALSE));
    EXPECT_TRUE(CsFileUtils::AppendTextToFile(path, "two\nthree", TRUE));
    std::vector<std::string> lines;
    // Lines arrive without their newline, and "three" is delivered although no newline ends it.
    EXPECT_TRUE(CsFileUtils::ForEachLine(path, [&](const CString& line) { lines.push_back(line.GetString()); }));
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), lines);
    EXPECT_FALSE(CsFileUtils::ForEachLine(m_sandbox.Text("none"), &IgnoreLine));
    // Appending creates a missing file but not the missing folders above it.
    EXPECT_FALSE(CsFileUtils::AppendTextToFile(m_sandbox.Text("no/such/folder.txt"), "x", FALSE));
}

TEST_F(CsFileUtilsTextTest, FileTimesRoundTripAndEquivalence)
{
    const CString path = m_sandbox.Text("t.txt");
    m_sandbox.Write("t.txt", "t");
    // 2020-01-02 03:04:05 UTC as 100 ns intervals since 1601.
    const unsigned long long ticks = 1577934245ULL * 10000000ULL + 116444736000000000ULL;
    // The sum is 132224078450000000, too large for one DWORD, so the low and high 32 bits go into
    // separate fields.
    const FILETIME written{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    FILETIME accessedBefore{};
    ASSERT_TRUE(CsFileUtils::GetFileTimes(path, nullptr, &accessedBefore, nullptr));
    ASSERT_TRUE(CsFileUtils::SetLastWriteTime(path, &written));
    FILETIME read{};
    FILETIME accessedAfter{};
    ASSERT_TRUE(CsFileUtils::GetFileTimes(path, nullptr, &accessedAfter, &read));
    EXPECT_EQ(written.dwLowDateTime, read.dwLowDateTime);
    EXPECT_EQ(written.dwHighDateTime, read.dwHighDateTime);
    EXPECT_EQ(accessedBefore.dwLowDateTime, accessedAfter.dwLowDateTime); // a zero time is left alone
    EXPECT_FALSE(CsFileUtils::GetLastWriteTime(m_sandbox.Text("missing"), &read));

    std::filesystem::create_hard_link(m_sandbox.Path("t.txt"), m_sandbox.Path("link.txt"));
    // Equivalence is about file identity: a hard link is the same file under a second name, while
    // other.txt has equal content and is still a different file.
    EXPECT_TRUE(CsFileUtils::AreEquivalent(path, m_sandbox.Text("link.txt")));
    m_sandbox.Write("other.txt", "t");
    EXPECT_FALSE(CsFileUtils::AreEquivalent(path, m_sandbox.Text("other.txt")));
    // When neither path exists the question has no answer, so the call throws instead of returning
    // false.
    EXPECT_THROW(CsFileUtils::AreEquivalent(m_sandbox.Text("gone"), m_sandbox.Text("missing")),
                 std::filesystem::filesystem_error);
}

TEST_F(CsFileUtilsTextTest, FileStatusOfFilesFoldersAndMissingPaths)
{
    namespace fs = std::filesystem;
    m_sandbox.Write("plain.txt", "12345");
    m_sandbox.Write(".secret", "abc");
    fs::permissions(m_sandbox.Path(".secret"),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directories(m_sandbox.Path("folder/.hidden-folder"));
    // 2020-01-02 03:04:05 UTC.
    const std::time_t written = 1577934245;
    // utimensat takes the access time first, then the modification time. The 60 seconds between
    // them would reveal swapped fields.
    const timespec times[2] = {{written - 60, 0}, {written, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, m_sandbox.Path("plain.txt").c_str(), times, 0));

    // Each row gives a path and the status expected for it. The folder rows also show that the
    // full name comes back normalised, without a trailing separator, "." or "..", and that folders
    // report size 0.
    const struct
    {
        const char* name;
        std::string path;
        BOOL found;
        BYTE attribute;
        ULONGLONG size;
        std::string fullName;
    } cases[] = {
        {"file", m_sandbox.Path("plain.txt"), TRUE, CFile::normal, 5, m_sandbox.Path("plain.txt")},
        {"hidden read-only file", m_sandbox.Path(".secret"), TRUE, CFile::hidden | CFile::readOnly, 3,
         m_sandbox.Path(".secret")},
        {"folder given with a trailing separator", m_sandbox.Path("folder/"), TRUE, CFile::directory, 0,
         m_sandbox.Path("folder")},
        {"hidden folder reached through ..", m_sandbox.Path("folder/.hidden-folder/../.hidden-folder/."), TRUE,
         CFile::directory | CFile::hidden, 0, m_sandbox.Path("folder/.hidden-folder")},
        {"file below a file", m_sandbox.Path("plain.txt/x"), FALSE, 0, 0, ""},
        {"missing path", m_sandbox.Path("missing"), FALSE, 0, 0, ""},
        {"empty path", "", FALSE, 0, 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFileStatus status;
        // No row expects a size of 77, so the value shows whether a failed call wrote to the
        // status.
        status.m_size = 77;
        ASSERT_EQ(c.found, CsFileUtils::GetFileStatus(CString(c.path), status));
        if (!c.found)
        {
            EXPECT_EQ(77u, status.m_size); // left untouched
            continue;
        }
        EXPECT_EQ(c.attribute, status.m_attribute);
        EXPECT_EQ(c.size, status.m_size);
        EXPECT_STREQ(c.fullName.c_str(), status.m_szFullName.GetString());
    }

    CFileStatus status;
    ASSERT_TRUE(CsFileUtils::GetFileStatus(m_sandbox.Text("plain.txt"), status));
    EXPECT_TRUE(status.m_mtime == COleDateTime(written));
    EXPECT_TRUE(status.m_atime == COleDateTime(written - 60));
    EXPECT_EQ(COleDateTime::valid, status.m_ctime.GetStatus());
    EXPECT_TRUE(status.m_ctime > status.m_mtime); // the status changed when the times were set
}

// Every reading of a user's path refuses what is not a regular file at once, with its reason, and never waits on a
// FIFO; a regular file (also through a link) reads as before.
TEST_F(CsFileUtilsTextTest, ReadsOnlyRegularFilesAndNeverWaits)
{
    const std::string folder = m_sandbox.Path();
    // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so a
    // plain open would hang the test.
    ASSERT_EQ(0, mkfifo((folder + "/fifo").c_str(), 0600));
    ASSERT_EQ(0, mkdir((folder + "/folder").c_str(), 0700));
    ASSERT_EQ(0, symlink((folder + "/fifo").c_str(), (folder + "/link-to-fifo").c_str()));
    // /dev/zero never reaches an end, so a reader that accepted it could not finish.
    ASSERT_EQ(0, symlink("/dev/zero", (folder + "/zero").c_str()));
    ASSERT_TRUE(CsFileUtils::WriteTextFile(CString(folder + "/file.txt"), "one\ntwo", TRUE, TRUE));
    ASSERT_EQ(0, symlink((folder + "/file.txt").c_str(), (folder + "/link-to-file").c_str()));
    using Refusal = CsFileUtils::ReadRefusal;
    const struct
    {
        const char* name;
        Refusal refusal;
    } cases[] = {
        {"fifo", CsFileUtils::rrNotRegularFile},         {"folder", CsFileUtils::rrNotRegularFile},
        {"link-to-fifo", CsFileUtils::rrNotRegularFile}, {"zero", CsFileUtils::rrNotRegularFile},
        {"missing", CsFileUtils::rrUnreadable},          {"file.txt", CsFileUtils::rrNone},
        {"link-to-file", CsFileUtils::rrNone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CString path(folder + "/" + c.name);
        const bool read = c.refusal == CsFileUtils::rrNone;
        Refusal refusal = CsFileUtils::rrNone;
        std::uint64_t size = 0;
        // The descriptor belongs to the caller, who closes it below; a refusal gives a negative
        // value and the reason in refusal.
        const int fd = CsFileUtils::OpenForReading(path, refusal, &size);
        EXPECT_EQ(c.refusal, refusal);
        EXPECT_EQ(read, fd >= 0);
        if (fd >= 0)
        {
            // "one\ntwo" is 3 + 1 + 3 = 7 bytes.
            EXPECT_EQ(7u, size);
            EXPECT_EQ(0, fcntl(fd, F_GETFL) & O_NONBLOCK) << "reads block again as an ordinary file's do";
            close(fd);
        }
        // The old content shows that a refused read empties the buffer instead of leaving stale
        // bytes in it.
        std::string bytes = "left over";
        EXPECT_EQ(read ? TRUE : FALSE, CsFileUtils::ReadWholeFile(path, bytes, refusal));
        EXPECT_EQ(c.refusal, refusal);
        EXPECT_EQ(read ? "one\ntwo" : "", bytes);
        // ReadTextFile has no way to pass on a reason, so a refused path simply reads as empty
        // text.
        EXPECT_EQ(read ? "one\ntwo" : "", std::string(CsFileUtils::ReadTextFile(path, TRUE).GetString()));
        std::vector<std::string> lines;
        // For a refused path the callback must not run at all, which leaves lines empty.
        EXPECT_EQ(read ? TRUE : FALSE,
                  CsFileUtils::ForEachLine(path, [&](const CString& line) { lines.emplace_back(line.GetString()); }));
        EXPECT_EQ(read ? std::vector<std::string>({"one", "two"}) : std::vector<std::string>(), lines);
    }
    // A file larger than the caller's bound is not read.
    std::string bytes;
    Refusal refusal = CsFileUtils::rrNone;
    // The bound of 6 is one less than the file's 7 bytes. The file is regular, so the reason is
    // rrUnreadable and not rrNotRegularFile.
    EXPECT_EQ(FALSE, CsFileUtils::ReadWholeFile(CString(folder + "/file.txt"), bytes, refusal, 6));
    EXPECT_EQ(CsFileUtils::rrUnreadable, refusal);
}
