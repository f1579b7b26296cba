// SPDX-License-Identifier: MIT
#include "xml/detail/CsReplaceFile.h"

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
    std::string pattern = m_strTarget + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_iFd = mkstemp(name.data());
    if (m_iFd < 0)
    {
        return;
    }
    m_strTemp = name.data();
    // mkstemp creates the file for the owner only; give it the target's mode, or the usual one of a new file.
    struct stat existing
    {
    };
    mode_t mode = 0;
    if (stat(m_strTarget.c_str(), &existing) == 0)
    {
        mode = existing.st_mode & 07777;
    }
    else
    {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(m_iFd, mode);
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
    const std::string folder = slash == std::string::npos ? std::string(".")
                                                          : (slash == 0 ? std::string("/") : m_strTarget.substr(0, slash));
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
    {
        return false;
    }
    ok = fsync(dirFd) == 0;
    close(dirFd);
    return ok;
}
