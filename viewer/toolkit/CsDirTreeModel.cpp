// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDirTreeModel.h"

#include "common/CsFileUtils.h"
#include "viewer/toolkit/CsDriveInfo.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{
// Computes the folder tree as plain nodes straight from the file system, without touching a
// window. BuildDrives and BuildRoot make the top node; FillChildren lists a folder through
// ListFolder, turns each accepted entry into a child node and calls itself with one level less.
// FillChildren and ExpandTowardsCurrentFolder also call each other, which in drives mode opens one
// folder after another down to the current folder. No state is kept between calls: the options are
// read only, and the results go into the caller's nodes and lists.
bool ByName(const CsDirTreeItem& a, const CsDirTreeItem& b)
{
    const int folded = strcasecmp(a.m_strName.GetString(), b.m_strName.GetString());
    // Names equal but for case are ordered by their exact text, so "Docs" comes before "docs"
    // whatever order the directory returned them in.
    return folded != 0 ? folded < 0 : a.m_strName.Str() < b.m_strName.Str();
}

void Sort(CsList<CsDirTreeItem>& items)
{
    std::vector<CsDirTreeItem> sorted(items.begin(), items.end());
    std::sort(sorted.begin(), sorted.end(), ByName);
    items.Clear();
    for (const CsDirTreeItem& item : sorted)
    {
        items.Add(item);
    }
}

// The path equals the current folder, or the current folder lies inside it.
bool OnTheWay(const CString& current, const CString& path)
{
    return !current.IsEmpty() && (current == path || CsFileUtils::IsInFolder(current, path));
}

CsDirTreeNode MakeNode(const CsDirTreeItem& item)
{
    CsDirTreeNode node;
    node.m_item = item;
    node.m_strLabel = item.m_strName;
    return node;
}
} // namespace

BOOL CsDirTreeModel::PassesFilter(const CsDirTreeOptions& options, const CString& name, BOOL folder)
{
    // Tested before the folder shortcut below, so a folder with a leading dot is held back as
    // well.
    if (!options.m_bShowHidden && !name.IsEmpty() && name[0] == '.')
    {
        return FALSE;
    }
    if (folder || options.m_lstFilter.GetCount() == 0)
    {
        return TRUE;
    }
    // Recognition ignores the case of the extension, so the listing does too.
    return options.m_lstFilter.ContainsNoCase(CsFileUtils::GetExtension(name));
}

// Only a folder that cannot be opened gives FALSE. The lists are added to, not emptied first, so
// the caller passes empty ones.
BOOL CsDirTreeModel::ListFolder(const CsDirTreeOptions& options, const CString& folder, BOOL all,
                                CsList<CsDirTreeItem>& folders, CsList<CsDirTreeItem>& files)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder.GetString(), error);
    if (error)
    {
        return FALSE;
    }
    // increment reports a failure through error instead of throwing; the listing then ends early,
    // and the entries found so far are sorted and returned with TRUE.
    for (; it != fs::directory_iterator(); it.increment(error))
    {
        if (error)
        {
            break;
        }
        // A separate error code, so that an entry whose type cannot be read counts as a file and
        // does not end the listing. Links are followed: a link to a folder is a folder.
        std::error_code typeError;
        const bool isFolder = it->is_directory(typeError);
        if (!isFolder && !options.m_bShowFiles)
        {
            continue;
        }
        CsDirTreeItem item;
        item.m_bFolder = isFolder ? TRUE : FALSE;
        item.m_strName = CString(it->path().filename().string());
        item.m_strPath = CsFileUtils::CombinePath(folder, item.m_strName);
        // The second condition lets a folder such as "/data/.x" through when the current folder is
        // "/data/.x/y", as the tree could not be opened down to it otherwise.
        const bool accepted =
            PassesFilter(options, item.m_strName, item.m_bFolder) ||
            (options.m_bShowAllInCurrentFolder && OnTheWay(options.m_strCurrentFolder, item.m_strPath));
        if (!accepted)
        {
            continue;
        }
        (isFolder ? folders : files).Add(item);
        // The entry kept is the first one the directory returns, not the first by name, since
        // sorting comes later.
        if (!all)
        {
            break;
        }
    }
    Sort(folders);
    Sort(files);
    return TRUE;
}

void CsDirTreeModel::ExpandTowardsCurrentFolder(const CsDirTreeOptions& options, CsDirTreeNode& node,
                                                BOOL fillingDrives)
{
    const CString& current = options.m_strCurrentFolder;
    if (current.IsEmpty())
    {
        return;
    }
    // Compared before the folder test and regardless of fillingDrives, so a file or the single
    // root folder can be marked too.
    if (node.m_item.m_strPath == current)
    {
        node.m_bSelected = TRUE;
        return;
    }
    // With "/data/a/b" as the current folder, "/data" is listed here, its child "/data/a" comes
    // back here through FillChildren, and "/data/a/b" ends the chain above. Each step starts again
    // with the full GetFillDepth, not with the levels left over.
    if (node.m_item.m_bFolder && fillingDrives && CsFileUtils::IsInFolder(current, node.m_item.m_strPath))
    {
        node.m_lstChildren.clear();
        FillChildren(options, node, node.m_item.m_strPath, options.GetFillDepth(), TRUE, fillingDrives);
        node.m_bExpanded = TRUE;
    }
}

void CsDirTreeModel::FillChildren(const CsDirTreeOptions& options, CsDirTreeNode& node, const CString& folder,
                                  int levels, BOOL all, BOOL fillingDrives)
{
    // Ends the recursion. With levels 2 the folder is listed completely, each child folder gets
    // one entry, and the next call stops here.
    if (levels <= 0)
    {
        return;
    }
    CsList<CsDirTreeItem> folders;
    CsList<CsDirTreeItem> files;
    // The node's children are cleared only after a successful listing, so a failure leaves the
    // node as it was.
    if (!ListFolder(options, folder, all, folders, files))
    {
        return;
    }
    node.m_lstChildren.clear();
    for (const CsDirTreeItem& item : folders)
    {
        CsDirTreeNode child = MakeNode(item);
        ExpandTowardsCurrentFolder(options, child, fillingDrives);
        // A folder on the way to the current folder was filled by the expansion above.
        if (!(fillingDrives && OnTheWay(options.m_strCurrentFolder, item.m_strPath)))
        {
            FillChildren(options, child, item.m_strPath, levels - 1, FALSE, fillingDrives);
        }
        node.m_lstChildren.push_back(std::move(child));
    }
    for (const CsDirTreeItem& item : files)
    {
        CsDirTreeNode child = MakeNode(item);
        // For a file this can only set the selection, as the expansion requires a folder.
        ExpandTowardsCurrentFolder(options, child, fillingDrives);
        node.m_lstChildren.push_back(std::move(child));
    }
}

CsDirTreeNode CsDirTreeModel::BuildDrives(const CsDirTreeOptions& options, const CString& computerName)
{
    CsDirTreeNode computer;
    computer.m_strLabel = computerName;
    computer.m_iData = -1;
    computer.m_bExpanded = TRUE;
    for (const CsDriveInfo& drive : CsDriveInfo::GetDrives())
    {
        CsDirTreeNode node;
        node.m_item.m_bFolder = TRUE;
        node.m_item.m_strPath = drive.GetRootPath();
        node.m_item.m_strName = drive.GetLabel();
        node.m_strLabel = drive.GetLabel();
        node.m_iData = 1;
        ExpandTowardsCurrentFolder(options, node, TRUE);
        // A drive already opened towards the current folder must not be filled again, which would
        // replace its deeper children. A drive that is not ready stays in the tree without
        // children.
        if (drive.IsReady() && !node.m_bExpanded &&
            !CsFileUtils::IsInFolder(options.m_strCurrentFolder, drive.GetRootPath()))
        {
            FillChildren(options, node, drive.GetRootPath(), options.m_iDepth, TRUE, TRUE);
        }
        computer.m_lstChildren.push_back(std::move(node));
    }
    return computer;
}

CsDirTreeNode CsDirTreeModel::BuildRoot(const CsDirTreeOptions& options, const CString& root)
{
    CsDirTreeNode node;
    node.m_item.m_bFolder = TRUE;
    node.m_item.m_strPath = root;
    node.m_item.m_strName = CsFileUtils::GetFileName(root);
    node.m_strLabel = CsFileUtils::IsDriveRoot(root) ? CsDriveInfo::GetDriveInfo(root).GetLabel() : root;
    node.m_iData = CsFileUtils::IsDriveRoot(root) ? 1 : 0;
    // With fillingDrives FALSE this only marks the root when it is the current folder; nothing is
    // opened further down.
    ExpandTowardsCurrentFolder(options, node, FALSE);
    if (CsFileUtils::FolderExists(root))
    {
        FillChildren(options, node, root, options.m_iDepth, TRUE, FALSE);
    }
    return node;
}
