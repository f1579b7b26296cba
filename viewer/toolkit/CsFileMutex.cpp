// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsFileMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace
{
// A lock taken on a file that was meanwhile unlinked (its holder unlocked and deleted it) guards nothing:
// the lock counts only while the path still names the locked file.
bool StillNamed(int fd, const char* path)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return fstat(fd, &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}
} // namespace

CsFileMutex::CsFileMutex(const CString& path) : m_strPath(path) {}

CsFileMutex::~CsFileMutex()
{
    Unlock(TRUE);
}

BOOL CsFileMutex::TryLock()
{
    if (m_iCount > 0)
    {
        ++m_iCount;
        return TRUE;
    }
    const int fd = open(m_strPath.GetString(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        return FALSE;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd, m_strPath.GetString()))
    {
        close(fd);
        return FALSE;
    }
    m_iFile = fd;
    m_iCount = 1;
    return TRUE;
}

BOOL CsFileMutex::Wait(DWORD timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        if (TryLock())
        {
            return TRUE;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs))
        {
            return FALSE;
        }
    }
}

void CsFileMutex::Unlock(BOOL force)
{
    if (m_iCount == 0)
    {
        return;
    }
    if (!force && --m_iCount > 0)
    {
        return;
    }
    m_iCount = 0;
    // Deleted while still locked, so that no other process can take the old file in between.
    unlink(m_strPath.GetString());
    close(m_iFile);
    m_iFile = -1;
}

BOOL CsFileMutex::IsLocked() const
{
    const int fd = open(m_strPath.GetString(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return FALSE;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return TRUE;
    }
    // Nobody holds it: a leftover of a holder that ended without unlocking.
    if (StillNamed(fd, m_strPath.GetString()))
    {
        unlink(m_strPath.GetString());
    }
    close(fd);
    return FALSE;
}
