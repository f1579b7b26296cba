// SPDX-License-Identifier: MIT
#include "viewer/app/CsTempFolder.h"

#include "common/CsFileUtils.h"
#include "common/CsOwnedTempFolder.h"
#include "viewer/app/CsEndSignals.h"

#include <stdlib.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace
{
constexpr const char* FolderPrefix = "velmora-";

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
                m_iOwnerFd = CsOwnedTempFolder::LockOwnerRecord(m_strPath);
                // A process stuck when a signal ends it still removes the folder.
                CsEndSignals::SetPrivateFolder(m_strPath.GetString());
            }
        }
        return m_strPath;
    }

    // The folder if this process has one now; never makes one.
    CString Current()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_pid == getpid() ? m_strPath : CString();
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
    // No folder, nothing held: a pane that goes after the exit has removed the folder must not make a new one to
    // delete its page from.
    const CString folder = Holder().Current();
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
    return CsOwnedTempFolder::RemoveLeftovers(FolderPrefix, GetPath());
}
