// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/toolkit/CsDirTreeModel.h"

#include <wx/treectrl.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class wxImageList;

// A tree of the computer's drives ("/" and the mount points) or of one root folder, with their folders and,
// optionally, the files that pass an extension filter. It fills lazily: selecting or expanding a folder lists
// it, and every listed folder gets one child in advance so that it shows an expand button. It can open the
// tree down to a current folder and select a path later.
//
// Populate lists on a worker thread that only reads the file system; the result is applied on the UI thread
// (CallAfter), so the worker never touches the window. One request runs at a time: a fill or a synchronous request
// made while the tree is busy is dropped; of the paths asked for by SelectPathAsync meanwhile, the last is walked to
// once the tree is done.
class CsDirTreeCtrl : public wxTreeCtrl
{
public:
    CsDirTreeCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);
    ~CsDirTreeCtrl() override;

    void Reset();
    // Kept when the folder exists, else emptied.
    void SetRootFolder(const CString& path);
    // Kept when the path is absolute.
    void SetCurrentFolder(const CString& path);
    void SetShowFiles(BOOL show) { m_options.m_bShowFiles = show; }
    void SetShowHidden(BOOL show) { m_options.m_bShowHidden = show; }
    void SetShowSystem(BOOL show) { m_options.m_bShowSystem = show; }
    void SetShowAllInCurrentFolder(BOOL show) { m_options.m_bShowAllInCurrentFolder = show; }
    void SetDepth(int depth) { m_options.m_iDepth = depth; }
    void SetIconSize(int size);
    // Extensions without the dot, separated by "|".
    void SetFileFilter(const CString& filter);

    const CString& GetRootFolder() const { return m_strRootFolder; }
    const CString& GetCurrentFolder() const { return m_options.m_strCurrentFolder; }
    BOOL GetShowFiles() const { return m_options.m_bShowFiles; }
    BOOL GetShowHidden() const { return m_options.m_bShowHidden; }
    BOOL GetShowSystem() const { return m_options.m_bShowSystem; }
    BOOL GetShowAllInCurrentFolder() const { return m_options.m_bShowAllInCurrentFolder; }
    int GetDepth() const { return m_options.m_iDepth; }
    int GetIconSize() const { return m_iIconSize; }
    int GetFillDepth() const { return m_options.GetFillDepth(); }
    BOOL IsBusy() const { return m_bBusy.load(); }
    // TRUE while the control changes its own items (a fill, a walk to a path, a folder listed afresh): the selection
    // events this raises are not the user's.
    BOOL IsChangingItself() const { return m_bInternal ? TRUE : FALSE; }

    // Lists on a worker thread; dropped while busy.
    void Populate();
    void PopulateSync();
    // Opens the tree down to the path and makes it the selected item, once the events now queued have run (after a
    // fill on its way); a later call before then replaces the path.
    void SelectPathAsync(const CString& path);
    void SelectPathSync(const CString& path);
    // Lists afresh, keeping the settings and opening down to the selected path.
    void ReloadAsync();
    void Reload();

    // The selected item: its path, whether it is a folder, its name; an empty item without a selection.
    CsDirTreeItem GetSelectedItem() const;
    CString GetItemPath(const wxTreeItemId& item) const;
    // Unselects the selected item; the caret (the focused item) and the scroll position stay.
    void ClearSelection();

private:
    class ItemData;

    void RecreateImageList();
    int IconIndex(const CsDirTreeItem& item, int data);
    CsDirTreeNode BuildTree(const CsDirTreeOptions& options, const CString& root) const;
    void ApplyTree(const CsDirTreeNode& tree);
    void InsertNode(const wxTreeItemId& parent, const CsDirTreeNode& node);
    void InsertChildren(const wxTreeItemId& item, const CsDirTreeNode& node);
    void SelectWalk(const CString& path);
    // The end of a fill or of a wait for a walk: the walk asked for last, if any, then the keys held meanwhile.
    void EndBusy();
    // Lists the item's folder afresh (children levels deep).
    void RefillItem(const wxTreeItemId& item);
    void PrepareReload();
    void OnItemExpanding(wxTreeEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    // Type-ahead over the items shown now (every ancestor expanded); it never expands or lists a folder. While a
    // listing is on its way (a folder just expanded or selected, a fill, a walk to a path) the keys wait for it and
    // then take effect in the order they came, so that a name typed at once finds the children it names.
    void OnChar(wxKeyEvent& event);
    void TypeAhead(wxChar typed, long long when);
    // TRUE while a listing the keys wait for is on its way.
    bool IsListingPending() const { return m_iPendingListings > 0 || m_bBusy.load(); }
    // Lists the item once the event now handled is over, if it is still shown (whileCaret: still the caret); the keys
    // wait until then. ListingDone when it has run (or was given up).
    void QueueListing(const wxTreeItemId& item, bool whileCaret);
    void ListingDone();
    // Hands the keys held for a listing to the tree, as long as no listing is on its way.
    void ReplayHeldKeys();
    // A change of size (the window un-maximised or resized) keeps the scroll position, which may leave the caret item
    // (the opened file) out of view: it is scrolled back into view when it was in view before.
    void OnSize(wxSizeEvent& event);
    // The items shown now, in tree order.
    std::vector<wxTreeItemId> ShownItems() const;

    CString m_strRootFolder;
    CsDirTreeOptions m_options;
    std::unique_ptr<wxImageList> m_pImages;
    int m_iIconSize = 16;
    std::map<CString, int> m_mapIcons;
    std::atomic<bool> m_bBusy{false};
    // The path SelectPathAsync asked for last, and whether it is still to be walked to.
    CString m_strWalkPath;
    bool m_bWalkWanted = false;
    // Set while the control changes its own items: the selection and expansion events this causes are ours,
    // and the generic tree must not be changed again from inside them.
    bool m_bInternal = false;
    // What has been typed for the type-ahead, and when the last key came.
    wxString m_strTyped;
    long long m_llLastKeyMs = 0;
    // Listings queued and not yet run, and the keys held for them with the time each came.
    int m_iPendingListings = 0;
    struct HeldKey
    {
        wxKeyEvent event;
        long long llWhen = 0;
    };
    std::deque<HeldKey> m_lstHeldKeys;
    bool m_bReplaying = false;
    // The client height before the change of size being handled, and whether a change is waiting to bring the caret
    // item back into view.
    int m_iClientHeight = 0;
    bool m_bKeepCaretPending = false;
    // Cleared when the control goes: a worker's result that arrives later is dropped.
    std::shared_ptr<CsDirTreeCtrl*> m_pAlive;
};
