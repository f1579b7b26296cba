// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDirTreeCtrl.h"

#include "common/CsFileUtils.h"
#include "common/CsText.h"

#include <unistd.h>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace
{
const CString kFolderKey("__DIRECTORY__MAP__KEY__");
const CString kComputerKey("__MY_COMPUTER__MAP__KEY");

// The shell's name for the computer: its host name.
CString ComputerName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
    {
        return CString("localhost");
    }
    return CString(name);
}

// A character the type-ahead searches with: not a control character, nor a key the tree gives its own meaning.
bool IsTypeAheadKey(wxChar typed)
{
    return typed != WXK_NONE && typed > wxChar(' ') && typed != wxChar('*') && typed != wxChar('+') &&
           typed != wxChar('-') && typed != WXK_DELETE;
}

// A key the tree itself acts on: a character of the type-ahead, or one that moves, opens or closes items.
bool IsTreeKey(const wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_UP:
    case WXK_DOWN:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_HOME:
    case WXK_END:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_SPACE:
    case WXK_ADD:
    case WXK_SUBTRACT:
    case WXK_MULTIPLY:
    case WXK_NUMPAD_ADD:
    case WXK_NUMPAD_SUBTRACT:
    case WXK_NUMPAD_MULTIPLY:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
    case WXK_NUMPAD_LEFT:
    case WXK_NUMPAD_RIGHT:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_END:
    case WXK_NUMPAD_PAGEUP:
    case WXK_NUMPAD_PAGEDOWN:
        return true;
    default:
        break;
    }
    const wxChar typed = event.GetUnicodeKey();
    // The type-ahead's characters, and + - * that open and close items.
    return typed > wxChar(' ') && typed != WXK_DELETE;
}

// The node's items, and those below, marked as no longer selected.
void ForgetSelection(CsDirTreeNode& node)
{
    node.m_bSelected = FALSE;
    for (CsDirTreeNode& child : node.m_lstChildren)
    {
        ForgetSelection(child);
    }
}

// Held by a worker while it hands its result to the control, and by the control's destructor: the control is either
// gone before the worker looks, or outlives the handing over.
std::mutex& WorkerPostMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
} // namespace

class CsDirTreeCtrl::ItemData : public wxTreeItemData
{
public:
    ItemData(const CsDirTreeItem& item, int data) : m_item(item), m_iData(data) {}
    CsDirTreeItem m_item;
    int m_iData;
};

CsDirTreeCtrl::CsDirTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTreeCtrl(parent, id, pos, size, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxTR_HIDE_ROOT),
      m_pAlive(std::make_shared<CsDirTreeCtrl*>(this))
{
    Bind(wxEVT_TREE_ITEM_EXPANDING, &CsDirTreeCtrl::OnItemExpanding, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &CsDirTreeCtrl::OnSelChanged, this);
    Bind(wxEVT_CHAR, &CsDirTreeCtrl::OnChar, this);
    Bind(wxEVT_SIZE, &CsDirTreeCtrl::OnSize, this);
    Reset();
}

void CsDirTreeCtrl::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const int before = m_iClientHeight;
    m_iClientHeight = GetClientSize().y;
    const wxTreeItemId caret = GetFocusedItem();
    wxRect rect;
    // The scroll position is still the one before the change: the caret's place in the old height says whether
    // it was in view.
    if (m_bKeepCaretPending || !caret.IsOk() || !GetBoundingRect(caret, rect) || rect.IsEmpty() ||
        rect.GetBottom() < 0 || rect.GetTop() >= before)
    {
        return;
    }
    // After the scrolled window has taken the new size (and the steps of a change that comes in several).
    m_bKeepCaretPending = true;
    CallAfter(
        [this]()
        {
            m_bKeepCaretPending = false;
            if (const wxTreeItemId item = GetFocusedItem(); item.IsOk() && !IsVisible(item))
            {
                EnsureVisible(item);
            }
        });
}

CsDirTreeCtrl::~CsDirTreeCtrl()
{
    const std::lock_guard<std::mutex> lock(WorkerPostMutex());
    *m_pAlive = nullptr;
}

void CsDirTreeCtrl::Reset()
{
    DeleteAllItems();
    m_mapIcons.clear();
    m_strRootFolder.Empty();
    m_options = CsDirTreeOptions();
    m_iIconSize = FromDIP(16);
    RecreateImageList();
}

void CsDirTreeCtrl::SetRootFolder(const CString& path)
{
    m_strRootFolder = CsFileUtils::FileExists(path) ? path : CString();
}

void CsDirTreeCtrl::SetCurrentFolder(const CString& path)
{
    if (CsFileUtils::IsAbsolutePath(path))
    {
        m_options.m_strCurrentFolder = CsFileUtils::ExcludeTrailingBackslash(path);
    }
}

void CsDirTreeCtrl::SetIconSize(int size)
{
    m_iIconSize = size;
    RecreateImageList();
}

void CsDirTreeCtrl::SetFileFilter(const CString& filter)
{
    m_options.m_lstFilter.Clear();
    for (const CString& extension : CsText::Split(filter, "|"))
    {
        if (!extension.IsEmpty())
        {
            m_options.m_lstFilter.Add(extension);
        }
    }
}

void CsDirTreeCtrl::RecreateImageList()
{
    m_pImages = std::make_unique<wxImageList>(m_iIconSize, m_iIconSize, true, 1);
    m_mapIcons.clear();
    SetImageList(m_pImages.get());
}

int CsDirTreeCtrl::IconIndex(const CsDirTreeItem& item, int data)
{
    const CString key = data == -1       ? kComputerKey
                        : item.m_bFolder ? kFolderKey
                                         : CsFileUtils::GetExtension(item.m_strName);
    const auto found = m_mapIcons.find(key);
    if (found != m_mapIcons.end())
    {
        return found->second;
    }
    const wxArtID art = data == -1       ? wxArtID(wxASCII_STR("wxART_HARDDISK"))
                        : item.m_bFolder ? wxArtID(wxASCII_STR("wxART_FOLDER"))
                                         : wxArtID(wxASCII_STR("wxART_NORMAL_FILE"));
    const wxBitmap bitmap =
        wxArtProvider::GetBitmap(art, wxASCII_STR("wxART_OTHER_C"), wxSize(m_iIconSize, m_iIconSize));
    const int index = bitmap.IsOk() ? m_pImages->Add(bitmap) : -1;
    m_mapIcons[key] = index;
    return index;
}

CsDirTreeNode CsDirTreeCtrl::BuildTree(const CsDirTreeOptions& options, const CString& root) const
{
    return root.IsEmpty() ? CsDirTreeModel::BuildDrives(options, ComputerName())
                          : CsDirTreeModel::BuildRoot(options, root);
}

void CsDirTreeCtrl::Populate()
{
    bool expected = false;
    if (!m_bBusy.compare_exchange_strong(expected, true))
    {
        return;
    }
    std::weak_ptr<CsDirTreeCtrl*> alive = m_pAlive;
    std::thread(
        [alive, options = m_options, root = m_strRootFolder]()
        {
            // Only the file system is read here; the window is changed on the UI thread.
            CsDirTreeNode tree = root.IsEmpty() ? CsDirTreeModel::BuildDrives(options, ComputerName())
                                                : CsDirTreeModel::BuildRoot(options, root);
            // Posted to the control itself while it provably lives: a worker slower than the program's end (a busy
            // machine) must not reach for an application object that is gone by then.
            const std::lock_guard<std::mutex> lock(WorkerPostMutex());
            const auto posting = alive.lock();
            if (!posting || *posting == nullptr)
            {
                return;
            }
            (*posting)->CallAfter(
                [alive, tree = std::move(tree)]()
                {
                    const auto control = alive.lock();
                    if (control && *control != nullptr)
                    {
                        (*control)->ApplyTree(tree);
                        // A walk asked for during the fill goes on the tree it made.
                        (*control)->EndBusy();
                    }
                });
        })
        .detach();
}

void CsDirTreeCtrl::PopulateSync()
{
    bool expected = false;
    if (!m_bBusy.compare_exchange_strong(expected, true))
    {
        return;
    }
    ApplyTree(BuildTree(m_options, m_strRootFolder));
    m_bBusy = false;
}

void CsDirTreeCtrl::ApplyTree(const CsDirTreeNode& tree)
{
    const bool internal = m_bInternal;
    m_bInternal = true;
    RecreateImageList();
    Freeze();
    DeleteAllItems();
    // A hidden root carries the computer item or the root folder, so both read as top-level items.
    const wxTreeItemId hidden = AddRoot(wxString());
    InsertNode(hidden, tree);
    Thaw();
    // The current folder's item, selected by the fill, is scrolled into view.
    if (const wxTreeItemId selected = GetFocusedItem(); selected.IsOk() && selected != hidden)
    {
        EnsureVisible(selected);
    }
    Refresh();
    m_bInternal = internal;
}

void CsDirTreeCtrl::InsertNode(const wxTreeItemId& parent, const CsDirTreeNode& node)
{
    const int icon = IconIndex(node.m_item, node.m_iData);
    const wxTreeItemId item = AppendItem(parent, wxString::FromUTF8(node.m_strLabel.GetString()), icon, icon,
                                         new ItemData(node.m_item, node.m_iData));
    InsertChildren(item, node);
    if (node.m_bExpanded)
    {
        Expand(item);
    }
    if (node.m_bSelected)
    {
        SelectItem(item, true);
    }
}

void CsDirTreeCtrl::InsertChildren(const wxTreeItemId& item, const CsDirTreeNode& node)
{
    for (const CsDirTreeNode& child : node.m_lstChildren)
    {
        InsertNode(item, child);
    }
}

CString CsDirTreeCtrl::GetItemPath(const wxTreeItemId& item) const
{
    if (!item.IsOk())
    {
        return CString();
    }
    const ItemData* data = dynamic_cast<const ItemData*>(GetItemData(item));
    return data != nullptr ? data->m_item.m_strPath : CString();
}

CsDirTreeItem CsDirTreeCtrl::GetSelectedItem() const
{
    CsDirTreeItem item;
    // The caret alone (its selection cleared) is no selection.
    const wxTreeItemId selected = GetFocusedItem();
    if (!selected.IsOk() || !IsSelected(selected))
    {
        return item;
    }
    item.m_strPath = GetItemPath(selected);
    item.m_bFolder = CsFileUtils::FolderExists(item.m_strPath);
    item.m_strName = CsFileUtils::GetFileName(item.m_strPath);
    return item;
}

void CsDirTreeCtrl::ClearSelection()
{
    if (GetFocusedItem().IsOk())
    {
        // The caret stays on its item and the tree where it is scrolled: the keyboard goes on from there later,
        // rather than from the tree's first item at its top. The generic tree may report the deselection as a
        // selection change of the item, which is still the caret then: it is the control's own change, not the
        // user's choice of that item.
        const bool internal = m_bInternal;
        m_bInternal = true;
        UnselectAll();
        m_bInternal = internal;
    }
}

void CsDirTreeCtrl::SelectWalk(const CString& path)
{
    const bool internal = m_bInternal;
    m_bInternal = true;
    // The caret item is the path already (an open that came from the tree): it is only selected again. An item the
    // tree shows is selected where it stands: listing the folders above it again would fold what the user unfolded
    // there and move the rows under the pointer.
    wxTreeItemId shown;
    if (const wxTreeItemId focused = GetFocusedItem();
        focused.IsOk() && focused != GetRootItem() && !path.IsEmpty() && GetItemPath(focused) == path)
    {
        shown = focused;
    }
    for (const wxTreeItemId& item : shown.IsOk() || path.IsEmpty() ? std::vector<wxTreeItemId>() : ShownItems())
    {
        if (GetItemPath(item) == path)
        {
            shown = item;
            break;
        }
    }
    if (shown.IsOk())
    {
        SelectItem(shown);
        RefillItem(shown);
        EnsureVisible(shown);
        m_bInternal = internal;
        return;
    }
    wxTreeItemIdValue cookie;
    // A tree that is filling anew has no root yet, and nothing to walk.
    wxTreeItemId item = GetRootItem().IsOk() ? GetFirstChild(GetRootItem(), cookie) : wxTreeItemId();
    while (item.IsOk())
    {
        const CString itemPath = GetItemPath(item);
        if (!itemPath.IsEmpty() && itemPath == path)
        {
            SelectItem(item);
            RefillItem(item);
            EnsureVisible(item);
            break;
        }
        // The computer item has no path and holds every drive.
        if (itemPath.IsEmpty() || CsFileUtils::IsInFolder(path, itemPath))
        {
            // Expanding lists the item first, as a click on its button does.
            if (!itemPath.IsEmpty())
            {
                RefillItem(item);
            }
            Expand(item);
            wxTreeItemIdValue childCookie;
            const wxTreeItemId child = GetFirstChild(item, childCookie);
            if (child.IsOk())
            {
                item = child;
                continue;
            }
        }
        item = GetNextSibling(item);
    }
    m_bInternal = internal;
}

void CsDirTreeCtrl::RefillItem(const wxTreeItemId& item)
{
    const CString path = GetItemPath(item);
    if (path.IsEmpty() || !CsFileUtils::FolderExists(path))
    {
        return;
    }
    CsDirTreeNode node;
    CsDirTreeModel::FillChildren(m_options, node, path, GetFillDepth(), TRUE, FALSE);
    // The listing gives the selection back to the current item among the children it makes anew only where the
    // selection was among those it deletes. Elsewhere, the folder collapsed over the open file (which selects the
    // folder) above all, selecting the item would open the folder again and scroll the tree to it.
    bool selectedWithin = false;
    for (wxTreeItemId up = GetSelection(); up.IsOk() && !selectedWithin; up = GetItemParent(up))
    {
        selectedWithin = GetItemParent(up) == item;
    }
    if (!selectedWithin)
    {
        ForgetSelection(node);
    }
    const bool internal = m_bInternal;
    m_bInternal = true;
    Freeze();
    DeleteChildren(item);
    InsertChildren(item, node);
    Thaw();
    m_bInternal = internal;
}

void CsDirTreeCtrl::SelectPathAsync(const CString& path)
{
    // The last path asked for wins: a walk on its way goes there instead, and one asked for while the tree fills
    // follows the fill. An earlier path is never walked to after a later one.
    m_strWalkPath = path;
    m_bWalkWanted = true;
    bool expected = false;
    if (!m_bBusy.compare_exchange_strong(expected, true))
    {
        return;
    }
    std::weak_ptr<CsDirTreeCtrl*> alive = m_pAlive;
    CallAfter(
        [alive]()
        {
            const auto control = alive.lock();
            if (control && *control != nullptr)
            {
                (*control)->EndBusy();
            }
        });
}

void CsDirTreeCtrl::EndBusy()
{
    if (m_bWalkWanted)
    {
        m_bWalkWanted = false;
        SelectWalk(m_strWalkPath);
    }
    m_bBusy = false;
    ReplayHeldKeys();
}

void CsDirTreeCtrl::SelectPathSync(const CString& path)
{
    bool expected = false;
    if (!m_bBusy.compare_exchange_strong(expected, true))
    {
        return;
    }
    SelectWalk(path);
    m_bBusy = false;
}

void CsDirTreeCtrl::PrepareReload()
{
    const CString selected = GetSelectedItem().m_strPath;
    const CString root = m_strRootFolder;
    const CsDirTreeOptions options = m_options;
    const int iconSize = m_iIconSize;
    Reset();
    m_options = options;
    if (!selected.IsEmpty())
    {
        m_options.m_strCurrentFolder = selected;
    }
    m_strRootFolder = root;
    m_iIconSize = iconSize;
}

void CsDirTreeCtrl::ReloadAsync()
{
    if (m_bBusy)
    {
        return;
    }
    PrepareReload();
    Populate();
}

void CsDirTreeCtrl::Reload()
{
    if (m_bBusy)
    {
        return;
    }
    PrepareReload();
    PopulateSync();
}

void CsDirTreeCtrl::OnItemExpanding(wxTreeEvent& event)
{
    event.Skip();
    const wxTreeItemId item = event.GetItem();
    if (m_bInternal || !item.IsOk())
    {
        return;
    }
    // Expanding makes the item the caret, which lists it. The listing waits until the expansion is over: the
    // generic tree may be expanding the item on the way to one of its children (making that child visible), and
    // listing now would delete the child under it.
    m_bInternal = true;
    SelectItem(item);
    m_bInternal = false;
    QueueListing(item, false);
}

void CsDirTreeCtrl::OnSelChanged(wxTreeEvent& event)
{
    event.Skip();
    if (m_bInternal)
    {
        return;
    }
    // Listing from inside the selection event would change the generic tree while it is still selecting.
    QueueListing(event.GetItem(), true);
}

void CsDirTreeCtrl::QueueListing(const wxTreeItemId& item, bool whileCaret)
{
    ++m_iPendingListings;
    std::weak_ptr<CsDirTreeCtrl*> alive = m_pAlive;
    CallAfter(
        [alive, item, whileCaret]()
        {
            const auto control = alive.lock();
            if (control == nullptr || *control == nullptr)
            {
                return;
            }
            CsDirTreeCtrl& tree = **control;
            // The item may have gone with a refill since, or the caret moved on: only an item still wanted is listed.
            bool wanted = false;
            if (whileCaret)
            {
                wanted = tree.GetFocusedItem() == item;
            }
            else
            {
                const std::vector<wxTreeItemId> shown = tree.ShownItems();
                wanted = std::find(shown.begin(), shown.end(), item) != shown.end();
            }
            if (wanted)
            {
                tree.RefillItem(item);
            }
            tree.ListingDone();
        });
}

void CsDirTreeCtrl::ListingDone()
{
    m_iPendingListings = std::max(0, m_iPendingListings - 1);
    ReplayHeldKeys();
}

void CsDirTreeCtrl::ReplayHeldKeys()
{
    // A key replayed here may queue a listing of its own (a folder selected or expanded): the keys after it wait
    // for that one in turn.
    if (m_bReplaying)
    {
        return;
    }
    m_bReplaying = true;
    while (!m_lstHeldKeys.empty() && !IsListingPending())
    {
        HeldKey key = m_lstHeldKeys.front();
        m_lstHeldKeys.pop_front();
        if (const wxChar typed = key.event.GetUnicodeKey(); IsTypeAheadKey(typed))
        {
            TypeAhead(typed, key.llWhen);
        }
        else
        {
            // Through the tree's own handling, as it would have gone when it came.
            ProcessWindowEvent(key.event);
        }
    }
    m_bReplaying = false;
}

std::vector<wxTreeItemId> CsDirTreeCtrl::ShownItems() const
{
    std::vector<wxTreeItemId> items;
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk())
    {
        return items;
    }
    // The hidden root's children are always shown; below them only the children of expanded items.
    std::vector<wxTreeItemId> pending;
    const auto pushChildren = [&](const wxTreeItemId& parent)
    {
        std::vector<wxTreeItemId> children;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
        {
            children.push_back(child);
        }
        pending.insert(pending.end(), children.rbegin(), children.rend());
    };
    pushChildren(root);
    while (!pending.empty())
    {
        const wxTreeItemId item = pending.back();
        pending.pop_back();
        items.push_back(item);
        if (IsExpanded(item))
        {
            pushChildren(item);
        }
    }
    return items;
}

void CsDirTreeCtrl::OnChar(wxKeyEvent& event)
{
    if (event.HasModifiers())
    {
        // The frame's shortcuts take their usual road.
        event.Skip();
        return;
    }
    const long long now = wxGetLocalTimeMillis().GetValue();
    // Every key the tree acts on waits while a listing is on its way or keys are waiting before it, so that they take
    // effect in the order they came: a name typed into a folder just expanded, and Enter after it. The others (F10
    // for the menu bar, Tab, Escape, the function keys) are the window's and go on at once.
    if (!m_bReplaying && (IsListingPending() || !m_lstHeldKeys.empty()) && IsTreeKey(event))
    {
        m_lstHeldKeys.push_back(HeldKey{event, now});
        return;
    }
    const wxChar typed = event.GetUnicodeKey();
    if (!IsTypeAheadKey(typed))
    {
        // Navigation and the expand and collapse keys take their usual road.
        event.Skip();
        return;
    }
    TypeAhead(typed, now);
}

void CsDirTreeCtrl::TypeAhead(wxChar typed, long long when)
{
    // The generic tree's own type-ahead walks every item, collapsed folders included, and makes the one it finds
    // visible by expanding its folders: it is replaced by a search of what the tree shows.
    if (when - m_llLastKeyMs > 1000)
    {
        m_strTyped.clear();
    }
    m_llLastKeyMs = when;
    const wxString letter = wxString(typed).Lower();
    // The same letter again goes on to the next item that starts with it; more letters narrow the current one.
    const bool repeat = m_strTyped == letter || m_strTyped.empty();
    const wxString prefix = m_strTyped == letter ? letter : m_strTyped + letter;
    const std::vector<wxTreeItemId> shown = ShownItems();
    if (shown.empty())
    {
        return;
    }
    const wxTreeItemId current = GetFocusedItem();
    const auto at = std::find(shown.begin(), shown.end(), current);
    std::size_t start = at == shown.end() ? shown.size() - 1 : static_cast<std::size_t>(at - shown.begin());
    if (!repeat && at != shown.end())
    {
        // A longer prefix may still match the current item.
        start = start == 0 ? shown.size() - 1 : start - 1;
    }
    for (std::size_t step = 1; step <= shown.size(); ++step)
    {
        const wxTreeItemId item = shown[(start + step) % shown.size()];
        if (GetItemText(item).Lower().StartsWith(prefix))
        {
            m_strTyped = prefix;
            if (item != current)
            {
                SelectItem(item);
            }
            EnsureVisible(item);
            return;
        }
    }
    m_strTyped = prefix;
}
