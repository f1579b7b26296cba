// SPDX-License-Identifier: MIT
#include "xml/detail/CsReplaceFile.h"

#include "common/CsFileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

CsReplaceFile::CsReplaceFile(std::string target) : m_strTarget(std::move(target))
{
    if (m_strTarget.empty())
    {
        return;
    }
    // Created exclusively beside the target with the target's permissions, or those of any new file; the
    // process's umask is never touched (other threads create files meanwhile).
    CString temp;
    m_iFd = CsFileUtils::CreateReplacementFile(CString(m_strTarget), temp);
    if (m_iFd >= 0)
    {
        m_strTemp = temp.Str();
    }
}

CsReplaceFile::~CsReplaceFile()
{
    if (m_iFd >= 0)
    {
        close(m_iFd);
    }
    if (!m_strTemp.empty())
    {
        unlink(m_strTemp.c_str());
    }
}

bool CsReplaceFile::Write(const char* data, std::size_t size)
{
    std::size_t written = 0;
    while (m_iFd >= 0 && written < size)
    {
        const ssize_t n = write(m_iFd, data + written, size - written);
        if (n < 0)
        {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return m_iFd >= 0;
}

bool CsReplaceFile::Commit()
{
    if (m_iFd < 0)
    {
        return false;
    }
    bool ok = fsync(m_iFd) == 0;
    ok = close(m_iFd) == 0 && ok;
    m_iFd = -1;
    if (!ok || std::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
    {
        return false;
    }
    m_strTemp.clear();
    // The rename lives in the folder: until the folder reaches the disk, a crash can bring back the old
    // file or none at all.
    const std::size_t slash = m_strTarget.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : m_strTarget.substr(0, slash));
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
    {
        return false;
    }
    ok = fsync(dirFd) == 0;
    close(dirFd);
    return ok;
}
