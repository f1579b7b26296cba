// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <vector>

// One folder or file of the folder tree.
struct CsDirTreeItem
{
    BOOL m_bFolder = FALSE;
    // The folder combined with the name.
    CString m_strPath;
    CString m_strName;
    // There are no short names here: always empty.
    CString m_strShortPath;
};

// What the folder tree shows.
struct CsDirTreeOptions
{
    BOOL m_bShowFiles = FALSE;
    BOOL m_bShowHidden = FALSE;
    // Kept for callers; nothing is a system entry on this platform.
    BOOL m_bShowSystem = FALSE;
    BOOL m_bShowAllInCurrentFolder = FALSE;
    // Extensions without the dot, compared without regard to case.
    CsList<CString> m_lstFilter;
    CString m_strCurrentFolder;
    int m_iDepth = 1;

    int GetFillDepth() const { return m_iDepth > 2 ? m_iDepth : 2; }
};

// A tree item computed away from the window: the item, its label, its item data (-1 the computer, 1 a drive
// or the root folder, 0 anything else), the state it should get, and its children in display order.
struct CsDirTreeNode
{
    CsDirTreeItem m_item;
    CString m_strLabel;
    int m_iData = 0;
    BOOL m_bExpanded = FALSE;
    BOOL m_bSelected = FALSE;
    std::vector<CsDirTreeNode> m_lstChildren;
};

// The folder tree's listing rules, without a window: which entries of a folder are shown, and how deep the
// tree is filled towards the current folder. Runs on any thread.
class CsDirTreeModel
{
public:
    // Hidden means a leading dot. Folders always pass the extension filter; files pass it when the filter is
    // empty or holds their extension, compared without regard to case ("a.ISDOC" passes "isdoc").
    static BOOL PassesFilter(const CsDirTreeOptions& options, const CString& name, BOOL folder);
    // The entries of the folder that are shown, folders and files apart, each sorted by name. Without all,
    // the listing stops at the first entry shown (enough to know a folder has children). An entry on the way to
    // the current folder (or the current folder itself) is shown whatever the filter and hidden rules say when
    // show-all-in-current-folder is on. FALSE when the folder cannot be listed.
    static BOOL ListFolder(const CsDirTreeOptions& options, const CString& folder, BOOL all,
                           CsList<CsDirTreeItem>& folders, CsList<CsDirTreeItem>& files);
    // Fills the node with its folder's children levels deep: each listed folder gets its own first child so
    // that it shows an expand button. While the drives are filled, a folder on the way to the current folder is
    // filled completely and expanded, and the current folder itself is marked selected.
    static void FillChildren(const CsDirTreeOptions& options, CsDirTreeNode& node, const CString& folder, int levels,
                             BOOL all, BOOL fillingDrives);
    // The whole tree: the computer with every drive (drives mode), or the one root folder.
    static CsDirTreeNode BuildDrives(const CsDirTreeOptions& options, const CString& computerName);
    static CsDirTreeNode BuildRoot(const CsDirTreeOptions& options, const CString& root);

private:
    static void ExpandTowardsCurrentFolder(const CsDirTreeOptions& options, CsDirTreeNode& node, BOOL fillingDrives);
};
