// SPDX-License-Identifier: MIT
#include "isdoc/io/detail/CsPrivateTempFolder.h"

#include "common/CsFileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

CsPrivateTempFolder::CsPrivateTempFolder()
{
    CsFileUtils::CreateTempFolder(m_strPath, "fakturon-");
}

CsPrivateTempFolder::~CsPrivateTempFolder()
{
    if (!m_strPath.IsEmpty())
    {
        CsFileUtils::DeleteFolderTree(m_strPath, FALSE);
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
