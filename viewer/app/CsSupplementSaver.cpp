// SPDX-License-Identifier: MIT
#include "viewer/app/CsSupplementSaver.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsSupplementFiles.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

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
    if (folder.IsEmpty() || SupplementFileName(leaf) != leaf)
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
    const CString extension = CsFileUtils::GetExtension(SupplementFileName(supplementName));
    return extension.IsEmpty() ? chosen : CsFileUtils::JoinNameAndExtension(chosen, extension);
}

CsSupplementSaver::Result CsSupplementSaver::SaveAll(const CString& folder, const CsList<Item>& items,
                                                     const Extractor& extract)
{
    Result result;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        const Item& item = items.GetAt(i);
        CString target = TargetInFolder(folder, SupplementFileName(item.m_strName));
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
