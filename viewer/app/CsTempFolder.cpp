// SPDX-License-Identifier: MIT
#include "viewer/app/CsTempFolder.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsEndSignals.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
constexpr const char* FolderPrefix = "velmora-";
constexpr const char* OwnerRecord = "owner";

// Writes the owner record into the new folder and locks it for as long as the process lives (the descriptor is
// never closed; it is not inherited by programs the viewer starts). The record is locked under a name of its own
// first and renamed into place, so no other run ever sees it unlocked. -1 when it cannot be made.
int LockOwnerRecord(const std::string& folder)
{
    const std::string pending = folder + "/owner-new";
    const int fd = open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return -1;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || write(fd, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size()) ||
        rename(pending.c_str(), (folder + "/" + OwnerRecord).c_str()) != 0)
    {
        close(fd);
        unlink(pending.c_str());
        return -1;
    }
    return fd;
}

class FolderHolder
{
public:
    ~FolderHolder() { Remove(); }

    CString Get()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A folder owned by this process only: another process can fork and keep our copy of the holder.
        if (m_strPath.IsEmpty() || m_pid != getpid())
        {
            CString path;
            if (CsFileUtils::CreateTempFolder(path, FolderPrefix))
            {
                m_strPath = CsFileUtils::ExcludeTrailingBackslash(path);
                m_pid = getpid();
                // Without its record the folder is still used; it is then only removed by this process.
                m_iOwnerFd = LockOwnerRecord(m_strPath.Str());
                // A process stuck when a signal ends it still removes the folder.
                CsEndSignals::SetPrivateFolder(m_strPath.GetString());
            }
        }
        return m_strPath;
    }

    void Remove()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_strPath.IsEmpty() && m_pid == getpid())
        {
            CsFileUtils::DeleteFolderTree(m_strPath, TRUE);
            CsEndSignals::SetPrivateFolder(nullptr);
            if (m_iOwnerFd >= 0)
            {
                close(m_iOwnerFd);
            }
        }
        m_iOwnerFd = -1;
        m_strPath.Empty();
    }

private:
    std::mutex m_lock;
    CString m_strPath;
    pid_t m_pid = 0;
    int m_iOwnerFd = -1;
};

FolderHolder& Holder()
{
    static FolderHolder holder;
    return holder;
}
} // namespace

CString CsTempFolder::GetPath()
{
    return Holder().Get();
}

CString CsTempFolder::WriteNewFile(const CString& extension, std::string_view content)
{
    const CString folder = GetPath();
    if (folder.IsEmpty())
    {
        return CString();
    }
    const std::string suffix = extension.IsEmpty() ? std::string() : "." + std::string(extension.GetString());
    std::string name = std::string(folder.GetString()) + "/page-XXXXXX" + suffix;
    const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
    {
        return CString();
    }
    bool ok = true;
    for (std::size_t written = 0; ok && written < content.size();)
    {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = close(fd) == 0 && ok;
    if (!ok)
    {
        unlink(name.c_str());
        return CString();
    }
    return CString(name);
}

BOOL CsTempFolder::Holds(const CString& path)
{
    const CString folder = GetPath();
    return !path.IsEmpty() && !folder.IsEmpty() && CsFileUtils::IsInFolder(path, folder) ? TRUE : FALSE;
}

void CsTempFolder::DeleteFile(const CString& path)
{
    if (Holds(path))
    {
        unlink(path.GetString());
    }
}

void CsTempFolder::Remove()
{
    Holder().Remove();
}

int CsTempFolder::RemoveLeftovers()
{
    const std::string base = CsFileUtils::ExcludeTrailingBackslash(CsFileUtils::GetTempFolder()).Str();
    const std::string own = GetPath().Str();
    std::vector<std::string> names;
    if (DIR* dir = opendir(base.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.rfind(FolderPrefix, 0) == 0)
            {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    int removed = 0;
    for (const std::string& name : names)
    {
        const std::string folder = base + "/" + name;
        struct stat info
        {
        };
        if (folder == own || lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        {
            continue;
        }
        const int fd = open((folder + "/" + OwnerRecord).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
        {
            continue;
        }
        // The lock goes with the process that held it: one that can be taken has no owner any more. It is held
        // while the folder goes, so that two runs sweeping at once do not both work on it.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            CsFileUtils::DeleteFolderTree(CString(folder), TRUE);
            removed += access(folder.c_str(), F_OK) != 0 ? 1 : 0;
        }
        close(fd);
    }
    return removed;
}
