// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsPrivateTempFolder.h"

#include "common/CsFileUtils.h"
#include "common/CsOwnedTempFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace
{
constexpr const char* FolderPrefix = "fakturon-";
} // namespace

CsPrivateTempFolder::CsPrivateTempFolder()
{
    // The folders of runs that ended without removing theirs (a crash, SIGKILL) go before this process makes its
    // first one.
    static std::once_flag swept;
    std::call_once(swept, [] { CsOwnedTempFolder::RemoveLeftovers(FolderPrefix); });
    if (CsFileUtils::CreateTempFolder(m_strPath, FolderPrefix))
    {
        m_iOwnerFd = CsOwnedTempFolder::LockOwnerRecord(m_strPath);
    }
}

CsPrivateTempFolder::~CsPrivateTempFolder()
{
    if (!m_strPath.IsEmpty())
    {
        CsFileUtils::DeleteFolderTree(m_strPath, FALSE);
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
    return CString(pattern);
}
