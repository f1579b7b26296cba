// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsFileMutex.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace
{
class CsFileMutexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "toolkit-mutex-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        m_strFolder = pattern;
        m_strLock = m_strFolder + "/viewer.lock";
    }
    void TearDown() override { std::filesystem::remove_all(m_strFolder); }

    // A child process that takes the lock, reports through the pipe and holds it until killed.
    pid_t HoldInChild()
    {
        int pipeFds[2];
        EXPECT_EQ(0, pipe(pipeFds));
        const pid_t child = fork();
        if (child == 0)
        {
            close(pipeFds[0]);
            CsFileMutex mutex(m_strLock.c_str());
            const char answer = mutex.TryLock() ? '1' : '0';
            [[maybe_unused]] const auto written = write(pipeFds[1], &answer, 1);
            pause();
            _exit(0);
        }
        close(pipeFds[1]);
        char answer = 0;
        EXPECT_EQ(1, read(pipeFds[0], &answer, 1));
        close(pipeFds[0]);
        EXPECT_EQ('1', answer);
        return child;
    }

    std::string m_strFolder;
    std::string m_strLock;
};
} // namespace

TEST_F(CsFileMutexTest, CountsLevelsAndDeletesTheFileAtTheLast)
{
    CsFileMutex mutex(m_strLock.c_str());
    mutex.Unlock(); // nothing held: nothing happens
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_TRUE(std::filesystem::exists(m_strLock));
    EXPECT_TRUE(mutex.IsLocked());
    mutex.Unlock();
    EXPECT_EQ(1, mutex.GetCount());
    EXPECT_TRUE(std::filesystem::exists(m_strLock));
    mutex.Unlock();
    EXPECT_EQ(0, mutex.GetCount());
    EXPECT_FALSE(std::filesystem::exists(m_strLock));
    EXPECT_FALSE(mutex.IsLocked());

    // A second object in this process is refused while the first holds the lock.
    CsFileMutex first(m_strLock.c_str());
    CsFileMutex second(m_strLock.c_str());
    ASSERT_TRUE(first.TryLock());
    EXPECT_FALSE(second.TryLock());
    first.Unlock(TRUE);
    EXPECT_TRUE(second.TryLock());
}

TEST_F(CsFileMutexTest, HeldByAnotherProcessIsRefusedUntilItEnds)
{
    const pid_t child = HoldInChild();
    CsFileMutex mutex(m_strLock.c_str());
    EXPECT_TRUE(mutex.IsLocked());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mutex.Wait(0));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // Forcing our own unlock must not delete the lock file the other process holds.
    mutex.Unlock(TRUE);
    EXPECT_TRUE(std::filesystem::exists(m_strLock));

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The holder ended without unlocking: its file is left over, and checking clears it.
    EXPECT_TRUE(std::filesystem::exists(m_strLock));
    EXPECT_FALSE(mutex.IsLocked());
    EXPECT_FALSE(std::filesystem::exists(m_strLock));
    EXPECT_TRUE(mutex.Wait(1000));
}
