// SPDX-License-Identifier: MIT
#include "viewer/app/CsSupplementSaver.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsSupplementFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
CString RealPath(const CString& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.GetString(), nullptr), &std::free);
    return resolved ? CString(resolved.get()) : CString();
}

bool Exists(const CString& path)
{
    struct stat info
    {
    };
    return ::lstat(path.GetString(), &info) == 0;
}
} // namespace

BOOL CsSupplementSaver::LiesDirectlyIn(const CString& path, const CString& folder)
{
    const CString leaf = CsFileUtils::GetFileName(path);
    if (leaf.IsEmpty() || leaf == "." || leaf == "..")
    {
        return FALSE;
    }
    const CString parent = RealPath(CsFileUtils::GetFolderPart(path).IsEmpty() ? CString(".")
                                                                               : CsFileUtils::GetFolderPart(path));
    const CString chosen = RealPath(folder);
    return !parent.IsEmpty() && parent == chosen ? TRUE : FALSE;
}

CString CsSupplementSaver::TargetInFolder(const CString& folder, const CString& leaf)
{
    if (folder.IsEmpty() || SupplementLeafName(leaf) != leaf)
    {
        return CString();
    }
    const CString target = CsFileUtils::AppendToFolder(folder, leaf);
    return LiesDirectlyIn(target, folder) ? target : CString();
}

CString CsSupplementSaver::CompleteTarget(const CString& chosen, const CString& supplementName)
{
    if (chosen.IsEmpty() || CsFileUtils::HasExtension(CsFileUtils::GetFileName(chosen)))
    {
        return chosen;
    }
    const CString extension = CsFileUtils::GetExtension(SupplementLeafName(supplementName));
    return extension.IsEmpty() ? chosen : CsFileUtils::JoinNameAndExtension(chosen, extension);
}

int CsSupplementSaver::WriteRefusal(const CString& target)
{
    const CString parent = CsFileUtils::GetFolderPart(target);
    const std::string folder = parent.IsEmpty() ? std::string(".") : std::string(parent.GetString());
    struct stat info
    {
    };
    if (::stat(folder.c_str(), &info) != 0)
    {
        return errno;
    }
    if (!S_ISDIR(info.st_mode))
    {
        return ENOTDIR;
    }
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    int error = fd < 0 ? errno : 0;
    if (fd < 0 && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL))
    {
        // A file system without unnamed files: a named one, made exclusively and removed at once.
        std::string probe = folder + "/.velmora-XXXXXX";
        fd = ::mkostemp(probe.data(), O_CLOEXEC);
        error = fd < 0 ? errno : 0;
        if (fd >= 0)
        {
            ::unlink(probe.c_str());
        }
    }
    if (fd >= 0)
    {
        ::close(fd);
    }
    if (error != 0)
    {
        return error;
    }
    return ::stat(target.GetString(), &info) == 0 && S_ISDIR(info.st_mode) ? EISDIR : 0;
}

CsSupplementSaver::Result CsSupplementSaver::SaveAll(const CString& folder, const CsList<Item>& items,
                                                     const Extractor& extract)
{
    Result result;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        const Item& item = items.GetAt(i);
        CString target = TargetInFolder(folder, SupplementLeafName(item.m_strName));
        BOOL saved = FALSE;
        // A name taken meanwhile makes the link fail; a few further free names are tried.
        for (int attempt = 0; !target.IsEmpty() && !saved && attempt < 5; ++attempt)
        {
            if (Exists(target))
            {
                target = CsFileUtils::GetUniqueFileName(target);
            }
            saved = extract(item.m_iIndex, target, FALSE);
            if (!saved && !Exists(target))
            {
                break;
            }
        }
        if (saved)
        {
            result.m_lstSaved.Add(target);
        }
        else
        {
            result.m_lstFailed.Add(item.m_strName);
        }
    }
    return result;
}
