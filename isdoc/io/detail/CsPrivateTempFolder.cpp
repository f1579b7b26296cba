// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsPrivateTempFolder.h"

#include "common/CsFileUtils.h"
#include "common/CsOwnedTempFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr const char* FolderPrefix = "fakturon-";

// The folders of the operations running now. A folder is made and registered, and removed and forgotten, under the
// lock, so that a process's end (CloseAll) finds every folder that exists and none is made after it.
struct LiveFolders
{
    std::mutex lock;
    std::vector<std::string> lstPaths;
    bool bClosed = false;
    std::function<void(const char*)> observer;
};

// Never destroyed: operations on threads nobody waits for may still make and remove folders while the process's
// static objects go.
LiveFolders& Live()
{
    static auto* live = new LiveFolders();
    return *live;
}
} // namespace

CsPrivateTempFolder::CsPrivateTempFolder()
{
    // The folders of runs that ended without removing theirs (a crash, SIGKILL) go before this process makes its
    // first one.
    static std::once_flag swept;
    std::call_once(swept, [] { CsOwnedTempFolder::RemoveLeftovers(FolderPrefix); });
    LiveFolders& live = Live();
    const std::lock_guard<std::mutex> lock(live.lock);
    if (live.bClosed || !CsFileUtils::CreateTempFolder(m_strPath, FolderPrefix))
    {
        m_strPath.Empty();
        return;
    }
    m_iOwnerFd = CsOwnedTempFolder::LockOwnerRecord(m_strPath);
    live.lstPaths.emplace_back(m_strPath.GetString());
}

CsPrivateTempFolder::~CsPrivateTempFolder()
{
    if (!m_strPath.IsEmpty())
    {
        LiveFolders& live = Live();
        const std::lock_guard<std::mutex> lock(live.lock);
        const auto it = std::find(live.lstPaths.begin(), live.lstPaths.end(), m_strPath.GetString());
        // A folder the process's end removed already is not looked for again.
        if (it != live.lstPaths.end())
        {
            CsFileUtils::DeleteFolderTree(m_strPath, FALSE);
            live.lstPaths.erase(it);
        }
    }
    if (m_iOwnerFd >= 0)
    {
        ::close(m_iOwnerFd);
    }
}

CString CsPrivateTempFolder::NewFile(const CString& extension)
{
    if (m_strPath.IsEmpty())
    {
        return CString();
    }
    const std::string suffix = extension.IsEmpty() ? std::string() : "." + extension.Str();
    std::string pattern = CsFileUtils::AppendToFolder(m_strPath, "XXXXXX").Str() + suffix;
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0)
    {
        return CString();
    }
    ::close(fd);
    // Set only while no operation runs: read without the lock.
    if (const auto& observer = Live().observer)
    {
        observer(pattern.c_str());
    }
    return CString(pattern);
}

void CsPrivateTempFolder::CloseAll()
{
    LiveFolders& live = Live();
    const std::lock_guard<std::mutex> lock(live.lock);
    live.bClosed = true;
    for (const std::string& path : live.lstPaths)
    {
        // Moved aside first: an operation still running opens its files by their paths, and none of them can come
        // back into a folder that is no longer where it was while it is emptied.
        std::string folder = CsFileUtils::ExcludeTrailingBackslash(CString(path)).Str();
        const std::string aside = folder + "-ended";
        if (::rename(folder.c_str(), aside.c_str()) == 0)
        {
            folder = aside;
        }
        CsFileUtils::DeleteFolderTree(CString(folder), FALSE);
    }
    live.lstPaths.clear();
}

void CsPrivateTempFolder::SetObserver(std::function<void(const char* path)> observer)
{
    Live().observer = std::move(observer);
}
