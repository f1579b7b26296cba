// SPDX-License-Identifier: MIT
#include "viewer/app/CsListBar.h"

#include "common/CsFileUtils.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsISDOCView.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderViewBase.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/CsSupplementFiles.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/app/CsUnsupportedSupplementView.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderCommandIds.h"
#include "viewer/app/ReaderPictures.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CsDPI.h"
#include "viewer/toolkit/CsDirTreeCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <string>

namespace
{
class ItemData : public wxTreeItemData
{
public:
    ItemData(int data, const CString& toolTip) : m_iData(data), m_strToolTip(toolTip) {}
    int m_iData;
    CString m_strToolTip;
};

wxString Text(UINT id)
{
    return wxString::FromUTF8(LoadResString(id).GetString());
}

// The bar's margins and the height of a caption line.
struct Metrics
{
    int left;
    int top;
    int right;
    int bottom;
    int line;
};

Metrics BarMetrics()
{
    return Metrics{CsDPI::ScaleX(1), CsDPI::ScaleY(0), CsDPI::ScaleX(3), CsDPI::ScaleY(1), CsDPI::ScaleY(19)};
}

// An HTML attachment is shown quietly (QuietHtml); the copy replaces the file in the private temporary folder.
CString MakeQuietHtmlCopy(const CString& path)
{
    const std::string text = QuietHtml(CsFileUtils::ReadTextFile(path, TRUE).Str());
    const CString copy = CsTempFolder::WriteNewFile(CsFileUtils::GetExtension(path), text);
    if (copy.IsEmpty() || ::rename(copy.GetString(), path.GetString()) != 0)
    {
        CsTempFolder::DeleteFile(copy);
        return CString();
    }
    return path;
}
} // namespace

CsListBar::CsListBar(wxWindow* parent) : wxPanel(parent, 136, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_SIZE, &CsListBar::OnSize, this);
    Bind(wxEVT_PAINT, &CsListBar::OnPaint, this);
    Bind(wxEVT_MENU, &CsListBar::OnOpenSupplement, this, ReaderCommand::WxId(ReaderCommand::OpenSupplement));
    Bind(wxEVT_MENU, &CsListBar::OnSaveSupplementAs, this, ReaderCommand::WxId(ReaderCommand::SaveSupplementAs));
}

BOOL CsListBar::OnInitDialogBar()
{
    m_pDocumentTree = new wxTreeCtrl(this, DocumentTreeId, wxDefaultPosition, wxDefaultSize,
                                     wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_FULL_ROW_HIGHLIGHT | wxTR_SINGLE |
                                         wxTR_HIDE_ROOT | wxBORDER_THEME | wxTAB_TRAVERSAL);
    InitImageList();
    m_pFolderTree = new CsDirTreeCtrl(this, FolderTreeId);
    m_pFolderTree->SetShowFiles(TRUE);
    m_pFolderTree->SetFileFilter("isdoc|isdocx");
    m_pDocumentTree->Bind(wxEVT_TREE_SEL_CHANGED, &CsListBar::OnDocumentTreeSelChanged, this);
    m_pDocumentTree->Bind(wxEVT_TREE_ITEM_GETTOOLTIP, &CsListBar::OnDocumentTreeToolTip, this);
    m_pDocumentTree->Bind(wxEVT_TREE_ITEM_MENU, [this](wxTreeEvent& event) { ShowContextMenu(event.GetPoint()); });
    // The keyboard's way to the same menu: Shift+F10 and the Menu key.
    m_pDocumentTree->Bind(wxEVT_KEY_DOWN, &CsListBar::OnDocumentTreeKeyDown, this);
    // A double click or Enter on an attachment opens it, as the context menu's "Otevřít přílohu" does.
    m_pDocumentTree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CsListBar::OnDocumentTreeItemActivated, this);
    m_pFolderTree->Bind(wxEVT_TREE_SEL_CHANGED, &CsListBar::OnFolderTreeSelChanged, this);
    // A click or Enter on the file the tree is on (the open file, or one just refused) reads it anew: selecting it
    // again raises no selection event.
    m_pFolderTree->Bind(wxEVT_LEFT_DOWN, &CsListBar::OnFolderTreeClick, this);
    m_pFolderTree->Bind(wxEVT_LEFT_DCLICK, &CsListBar::OnFolderTreeDoubleClick, this);
    m_pFolderTree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CsListBar::OnFolderTreeItemActivated, this);
    for (wxTreeCtrl* tree : {static_cast<wxTreeCtrl*>(m_pFolderTree), m_pDocumentTree})
    {
        const auto repaint = [this](wxFocusEvent& event)
        {
            event.Skip();
            Refresh();
        };
        tree->Bind(wxEVT_SET_FOCUS, repaint);
        tree->Bind(wxEVT_KILL_FOCUS, repaint);
    }
    ClearDocumentTree();
    return TRUE;
}

void CsListBar::InitImageList()
{
    const int width = CsDPI::ScaleX(16);
    const int height = CsDPI::ScaleY(16);
    m_images.Create(width, height, true, 7);
    for (int i = 0; i < 7; ++i)
    {
        wxImage image = ReaderPicture::DocumentTreeImage(i, width);
        if (!image.IsOk())
        {
            image = wxImage(width, height);
            image.InitAlpha();
        }
        if (image.GetHeight() != height)
        {
            image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
        }
        m_images.Add(wxBitmap(image));
    }
    m_pDocumentTree->SetImageList(&m_images);
}

void CsListBar::ShowDocumentTree(BOOL show)
{
    m_bDocumentTreeShown = show ? TRUE : FALSE;
    if (m_pDocumentTree != nullptr)
    {
        m_pDocumentTree->Show(show != FALSE);
    }
    wxSizeEvent event(GetSize());
    OnSize(event);
    Refresh();
}

int CsListBar::ClampWidth(int width)
{
    return std::clamp(width, CsDPI::ScaleX(200), CsDPI::ScaleX(600));
}

CsListBar::Layout CsListBar::ComputeLayout(int width, int height) const
{
    const Metrics m = BarMetrics();
    const int split = 67 * height / 100;
    Layout layout;
    const int inner = std::max(0, width - m.right - m.left);
    layout.folderCaption = wxRect(m.left, m.top, inner, CsDPI::ScaleY(14));
    layout.folderTree = wxRect(m.left, m.top + m.line, inner, std::max(0, split - m.bottom - m.top - m.line));
    if (m_bDocumentTreeShown)
    {
        layout.documentCaption = wxRect(m.left, split + m.top, inner, CsDPI::ScaleY(14));
        layout.documentTree =
            wxRect(m.left, split + m.top + m.line, inner, std::max(0, height - split - m.bottom - m.top - m.line));
    }
    return layout;
}

void CsListBar::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize size = GetClientSize();
    const Layout layout = ComputeLayout(size.x, size.y);
    if (m_pFolderTree != nullptr)
    {
        m_pFolderTree->SetSize(layout.folderTree);
        m_pFolderTree->Refresh();
    }
    if (m_pDocumentTree != nullptr && m_bDocumentTreeShown)
    {
        m_pDocumentTree->SetSize(layout.documentTree);
        m_pDocumentTree->Refresh();
    }
    Refresh();
}

void CsListBar::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const Metrics m = BarMetrics();
    const int split = 67 * size.y / 100;
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    const wxColour head = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE).ChangeLightness(88);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(head));
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The caption of the tree that has the keyboard's focus is drawn as a selection is, so that the focus can be
    // seen while the tree's own items show no selection.
    m_pCaptionDrawnFocused = nullptr;
    const auto caption = [&](wxTreeCtrl* tree)
    {
        const bool focused = tree != nullptr && CsReaderViewBase::HasFocusWithin(tree);
        if (focused)
        {
            m_pCaptionDrawnFocused = tree;
        }
        dc.SetBrush(wxBrush(focused ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT) : head));
        dc.SetTextForeground(wxSystemSettings::GetColour(focused ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT));
    };
    caption(m_pFolderTree);
    dc.DrawRectangle(0, 0, size.x, m.line);
    dc.DrawLabel(Text(ReaderText::ListBarFolders), wxRect(m.left, m.top, size.x - m.right - m.left, m.line + m.bottom),
                 wxALIGN_CENTER);
    if (m_bDocumentTreeShown)
    {
        caption(m_pDocumentTree);
        dc.DrawRectangle(0, split, size.x, m.line);
        dc.DrawLabel(Text(ReaderText::ListBarDocument),
                     wxRect(m.left + 1, split + m.top, size.x - m.right - m.left - 1, m.line + m.bottom),
                     wxALIGN_CENTER);
    }
}

void CsListBar::InsertNode(const wxTreeItemId& parent, const CsDocumentTreeNode& node)
{
    const wxTreeItemId item =
        m_pDocumentTree->AppendItem(parent, wxString::FromUTF8(node.m_strText.GetString()), node.m_iImage,
                                    node.m_iImage, new ItemData(node.m_iData, node.m_strToolTip));
    m_pDocumentTree->SetItemBold(item, node.m_bBold != FALSE);
    for (const CsDocumentTreeNode& child : node.m_lstChildren)
    {
        InsertNode(item, child);
    }
    if (node.m_bExpanded && !node.m_lstChildren.empty())
    {
        m_pDocumentTree->Expand(item);
    }
}

void CsListBar::FillDocumentTree(const CsDocumentTreeNode& root)
{
    if (m_pDocumentTree == nullptr)
    {
        return;
    }
    m_bFilling = true;
    m_pDocumentTree->Freeze();
    m_pDocumentTree->DeleteAllItems();
    const wxTreeItemId hidden = m_pDocumentTree->AddRoot(wxString());
    InsertNode(hidden, root);
    // wx's tree selects the root it is given, hidden as it is: the keyboard would start there, and its first Down only
    // reach the document's row. The row of the document the pane shows is the one selected and focused.
    wxTreeItemIdValue cookie;
    const wxTreeItemId document = m_pDocumentTree->GetFirstChild(hidden, cookie);
    if (document.IsOk())
    {
        m_pDocumentTree->SelectItem(document);
        m_pDocumentTree->SetFocusedItem(document);
    }
    m_pDocumentTree->Thaw();
    m_pDocumentTree->Refresh();
    m_bFilling = false;
}

void CsListBar::ClearDocumentTree()
{
    if (m_pDocumentTree == nullptr)
    {
        return;
    }
    // The emptied tree has no item to show the keyboard's focus on: the folder tree takes it, on the item it is on
    // (the file just closed).
    const bool focused = CsReaderViewBase::HasFocusWithin(m_pDocumentTree) != FALSE;
    m_bFilling = true;
    m_pDocumentTree->Freeze();
    m_pDocumentTree->DeleteAllItems();
    m_pDocumentTree->AddRoot(wxString());
    m_pDocumentTree->Thaw();
    m_bFilling = false;
    if (focused && m_pFolderTree != nullptr && m_pFolderTree->IsShownOnScreen())
    {
        m_pFolderTree->SetFocus();
    }
}

int CsListBar::GetItemData(const wxTreeItemId& item) const
{
    if (m_pDocumentTree == nullptr || !item.IsOk())
    {
        return CsDocumentTreeData::Folder;
    }
    const auto* data = dynamic_cast<const ItemData*>(m_pDocumentTree->GetItemData(item));
    return data != nullptr ? data->m_iData : CsDocumentTreeData::Folder;
}

wxTreeItemId CsListBar::FindItemByData(int data) const
{
    if (m_pDocumentTree == nullptr)
    {
        return wxTreeItemId();
    }
    std::function<wxTreeItemId(const wxTreeItemId&)> find = [&](const wxTreeItemId& parent) -> wxTreeItemId
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_pDocumentTree->GetFirstChild(parent, cookie); child.IsOk();
             child = m_pDocumentTree->GetNextChild(parent, cookie))
        {
            if (GetItemData(child) == data)
            {
                return child;
            }
            if (const wxTreeItemId found = find(child); found.IsOk())
            {
                return found;
            }
        }
        return wxTreeItemId();
    };
    return find(m_pDocumentTree->GetRootItem());
}

BOOL CsListBar::SelectItemByData(int data)
{
    const wxTreeItemId item = FindItemByData(data);
    if (!item.IsOk())
    {
        return FALSE;
    }
    m_pDocumentTree->SelectItem(item);
    return TRUE;
}

void CsListBar::ShowSupplementProblem(int index, const CString& problem)
{
    const wxTreeItemId item = index >= 0 ? FindItemByData(index) : wxTreeItemId();
    if (!item.IsOk())
    {
        return;
    }
    m_pDocumentTree->SetItemImage(item, CsDocumentTreeImage::DigestInvalid);
    if (auto* data = dynamic_cast<ItemData*>(m_pDocumentTree->GetItemData(item)))
    {
        data->m_strToolTip = problem;
    }
}

void CsListBar::SelectPathInFolderTree(const CString& path)
{
    if (m_pFolderTree != nullptr)
    {
        // The file is the tree's current folder too: a later fill opens down to it, and the show-all mode lists it
        // and the folders on its way even where the filter or the hidden rule would leave them out.
        m_pFolderTree->SetCurrentFolder(path);
        m_pFolderTree->SelectPathAsync(path);
    }
}

void CsListBar::OnDocumentTreeSelChanged(wxTreeEvent& event)
{
    event.Skip();
    CsReaderApp* app = GetReaderApp();
    if (m_bFilling || app == nullptr || !event.GetItem().IsOk())
    {
        return;
    }
    const int data = GetItemData(event.GetItem());
    CsLectorix* reader = app->GetReader();
    if (data == CsDocumentTreeData::Folder || data == reader->GetSelectedSupplement())
    {
        return;
    }
    // The copy for the pane is checked as it is written, like every copy of the package's attachments.
    BOOL declined = FALSE;
    app->WriteCheckedSupplement(
        data, FALSE,
        [reader, data]()
        {
            reader->SelectSupplement(data);
            return reader->GetSupplementTempPath().IsEmpty() ? FALSE : TRUE;
        },
        declined);
    if (data >= 0 && reader->GetSupplementTempPath().IsEmpty() && !declined)
    {
        // An attachment refused by its check (over the size limit, say) says why.
        app->ShowMessage(reader->GetSupplementFailure(data));
    }
    ShowSelectedItem(app->GetActiveChildFrame());
}

void CsListBar::OnDocumentTreeToolTip(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    const auto* data = m_pDocumentTree != nullptr && item.IsOk()
                           ? dynamic_cast<const ItemData*>(m_pDocumentTree->GetItemData(item))
                           : nullptr;
    if (data != nullptr && !data->m_strToolTip.IsEmpty())
    {
        event.SetToolTip(wxString::FromUTF8(data->m_strToolTip.GetString()));
    }
}

void CsListBar::OnFolderTreeSelChanged(wxTreeEvent& event)
{
    event.Skip();
    if (m_pFolderTree == nullptr || GetReaderApp() == nullptr)
    {
        return;
    }
    // A selection the tree makes itself (a fill opening down to its current folder, a walk to the file of an open)
    // opens nothing: the file is open already, or its open has just failed.
    if (m_pFolderTree->IsChangingItself())
    {
        return;
    }
    const CsDirTreeItem item = m_pFolderTree->GetSelectedItem();
    if (!item.m_bFolder && !item.m_strPath.IsEmpty() && CsFileUtils::FileExists(item.m_strPath))
    {
        OpenLater(item.m_strPath);
    }
}

void CsListBar::OpenLater(const CString& path)
{
    // After the tree has finished with the selection, click or key. Files chosen one after another before that (keys
    // held, quick clicks) are one request: the last.
    m_strOpenLater = path;
    if (GetReaderApp() != nullptr)
    {
        GetReaderApp()->AnnounceOpen(path);
    }
    if (m_bOpenQueued)
    {
        return;
    }
    m_bOpenQueued = true;
    CallAfter(
        [this]()
        {
            m_bOpenQueued = false;
            const CString file = m_strOpenLater;
            m_strOpenLater.Empty();
            if (GetReaderApp() != nullptr && !file.IsEmpty())
            {
                GetReaderApp()->OpenInvoiceFile(file, FALSE);
            }
        });
}

void CsListBar::OpenFolderTreeFile(const wxTreeItemId& item)
{
    const CString path = m_pFolderTree->GetItemPath(item);
    // A folder keeps the tree's own handling; a file is read whatever became of it since (its refusal shows).
    if (!item.IsOk() || path.IsEmpty() || CsFileUtils::FolderExists(path))
    {
        return;
    }
    OpenLater(path);
}

void CsListBar::OnFolderTreeClick(wxMouseEvent& event)
{
    event.Skip();
    int flags = 0;
    const wxTreeItemId item = m_pFolderTree->HitTest(event.GetPosition(), flags);
    // Only a click on the selected item itself: a click elsewhere selects another item, which opens it.
    if (item.IsOk() && item == m_pFolderTree->GetFocusedItem() && m_pFolderTree->IsSelected(item) &&
        (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL)) != 0)
    {
        OpenFolderTreeFile(item);
    }
}

void CsListBar::OnFolderTreeDoubleClick(wxMouseEvent& event)
{
    event.Skip();
    // Its first click has opened or read the file already; the activation the tree makes of the second one, while
    // it handles this event, is not read again.
    m_bDoubleClicked = true;
    CallAfter([this]() { m_bDoubleClicked = false; });
}

void CsListBar::OnFolderTreeItemActivated(wxTreeEvent& event)
{
    const bool doubleClicked = m_bDoubleClicked;
    m_bDoubleClicked = false;
    const CString path = m_pFolderTree->GetItemPath(event.GetItem());
    if (path.IsEmpty() || CsFileUtils::FolderExists(path))
    {
        // A folder opens or closes, as the tree does it.
        event.Skip();
        return;
    }
    // The item Enter is on: the selected one, or the caret alone after a close.
    if (!doubleClicked)
    {
        OpenLater(path);
    }
}

void CsListBar::ShowContextMenu(const wxPoint& point)
{
    if (m_pDocumentTree == nullptr)
    {
        return;
    }
    int flags = 0;
    const wxTreeItemId item = m_pDocumentTree->HitTest(point, flags);
    if (!item.IsOk() || (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL |
                                  wxTREE_HITTEST_ONITEMSTATEICON)) == 0)
    {
        return;
    }
    ShowItemMenu(item, point);
}

void CsListBar::OnDocumentTreeKeyDown(wxKeyEvent& event)
{
    // Taken here, before the toolkit's own handling of the keys: the generic tree gives the Menu key a point the menu
    // is then looked for at, and Shift+F10 reaches it as nothing.
    const bool menuKey = (event.GetKeyCode() == WXK_MENU || event.GetKeyCode() == WXK_WINDOWS_MENU) &&
                         event.GetModifiers() == wxMOD_NONE;
    const bool shiftF10 = event.GetKeyCode() == WXK_F10 && event.GetModifiers() == wxMOD_SHIFT;
    const wxTreeItemId item = m_pDocumentTree->GetFocusedItem();
    if ((!menuKey && !shiftF10) || !item.IsOk())
    {
        event.Skip();
        return;
    }
    // Below the item's name, in view, where the menu does not hide it.
    m_pDocumentTree->EnsureVisible(item);
    wxRect rect;
    if (m_pDocumentTree->GetBoundingRect(item, rect, true))
    {
        ShowItemMenu(item, wxPoint(rect.x, rect.GetBottom()));
    }
}

void CsListBar::ShowItemMenu(const wxTreeItemId& item, const wxPoint& point)
{
    m_pDocumentTree->SelectItem(item);
    if (GetItemData(item) < 0)
    {
        return;
    }
    wxMenu menu;
    menu.Append(ReaderCommand::WxId(ReaderCommand::OpenSupplement), Text(ReaderText::MenuOpenSupplement));
    menu.Append(ReaderCommand::WxId(ReaderCommand::SaveSupplementAs), Text(ReaderText::MenuSaveSupplementAs));
    PopupMenu(&menu, ScreenToClient(m_pDocumentTree->ClientToScreen(point)));
}

void CsListBar::OnOpenSupplement(wxCommandEvent&)
{
    CsReaderApp* app = GetReaderApp();
    if (app == nullptr)
    {
        return;
    }
    CsLectorix* reader = app->GetReader();
    if (reader->GetSelectedSupplement() >= 0)
    {
        app->OpenSupplement(reader->GetSelectedSupplement(), reader->GetSupplementTempPath());
    }
}

void CsListBar::OnDocumentTreeItemActivated(wxTreeEvent& event)
{
    const int data = event.GetItem().IsOk() ? GetItemData(event.GetItem()) : CsDocumentTreeData::Root;
    if (data < 0 || GetReaderApp() == nullptr)
    {
        // The root and folder nodes keep the tree's own handling (a folder opens or closes).
        event.Skip();
        return;
    }
    if (m_pDocumentTree->GetSelection() != event.GetItem())
    {
        m_pDocumentTree->SelectItem(event.GetItem());
    }
    // After the tree has finished with the click or key: opening may ask the user first.
    CallAfter(
        [this]()
        {
            wxCommandEvent open(wxEVT_MENU, ReaderCommand::WxId(ReaderCommand::OpenSupplement));
            OnOpenSupplement(open);
        });
}

void CsListBar::OnSaveSupplementAs(wxCommandEvent&)
{
    if (GetReaderApp() != nullptr && m_pDocumentTree != nullptr)
    {
        const int data = GetItemData(m_pDocumentTree->GetSelection());
        if (data >= 0)
        {
            GetReaderApp()->SaveSupplementAs(data);
        }
    }
}

CsListBar* GetListBar()
{
    CsReaderApp* app = GetReaderApp();
    return app != nullptr && app->GetMainFrame() != nullptr ? app->GetMainFrame()->GetListBar() : nullptr;
}

CsDirTreeCtrl* GetFolderTree()
{
    return GetListBar() != nullptr ? GetListBar()->GetFolderTree() : nullptr;
}

wxTreeCtrl* GetDocumentTree()
{
    return GetListBar() != nullptr ? GetListBar()->GetDocumentTree() : nullptr;
}

void ShowListBar(BOOL show)
{
    CsReaderApp* app = GetReaderApp();
    if (app != nullptr && app->GetMainFrame() != nullptr)
    {
        app->GetMainFrame()->ShowListBar(show);
    }
}

void ShowDocumentTree(BOOL show)
{
    if (CsListBar* bar = GetListBar())
    {
        bar->ShowDocumentTree(show);
    }
}

void PopulateFolderTree()
{
    if (CsDirTreeCtrl* tree = GetFolderTree())
    {
        tree->Populate();
    }
}

void SelectPathInFolderTree(const CString& path)
{
    if (CsListBar* bar = GetListBar())
    {
        bar->SelectPathInFolderTree(path);
    }
}

void ClearDocumentTree()
{
    if (CsListBar* bar = GetListBar())
    {
        bar->ClearDocumentTree();
    }
}

void FillDocumentTree()
{
    CsListBar* bar = GetListBar();
    CsReaderApp* app = GetReaderApp();
    if (bar == nullptr || app == nullptr || !app->GetReader()->IsLoaded())
    {
        return;
    }
    CsLectorix* reader = app->GetReader();
    CsDocumentTreeFiller filler(reader->GetInvoice());
    CsDocumentTreeNode root = filler.Build(reader->GetSignatureState());
    // The signer's trust as well as the state: an untrusted signer gets the warning.
    root.m_iImage = CsSignaturePresentation::TreeImage(reader->GetSignatureVerdict());
    if (root.m_strText.IsEmpty())
    {
        root.m_strText = CsVisibleText::Shown(CsFileUtils::GetFileName(reader->GetDisplayPath()));
    }
    bar->FillDocumentTree(root);
}

namespace
{
// The name of the selected attachment: its leaf name, or the tree's label of one missing from the package (which has
// no index).
CString SelectedSupplementName(const CsLectorix& reader, int selected)
{
    if (selected >= 0)
    {
        return reader.GetSupplementFileName(selected);
    }
    wxTreeCtrl* tree = GetDocumentTree();
    const wxTreeItemId item = tree != nullptr ? tree->GetSelection() : wxTreeItemId();
    return item.IsOk() ? CString(tree->GetItemText(item).utf8_str().data()) : CString();
}

CString SupplementNotShownHeading(const CsLectorix& reader, int selected)
{
    CString text;
    text.Format(LoadResString(ReaderText::SupplementNotShown).GetString(),
                CsVisibleText::Isolated(SelectedSupplementName(reader, selected)).GetString());
    return text;
}

CString SupplementNotShownReason(const CsLectorix& reader, int selected)
{
    if (selected >= 0)
    {
        return reader.GetSupplementFailure(selected);
    }
    CString text;
    text.Format(LoadResString(ReaderText::SupplementMissing).GetString(),
                CsVisibleText::Isolated(SelectedSupplementName(reader, selected)).GetString());
    return text;
}
} // namespace

void ShowSelectedItem(CsChildFrame* child)
{
    CsReaderApp* app = GetReaderApp();
    if (child == nullptr || app == nullptr)
    {
        return;
    }
    CsLectorix* reader = app->GetReader();
    if (!reader->IsLoaded())
    {
        child->SwitchView(CsViewKind::Base);
        return;
    }
    // The records of an attachment shown before go with it; an ISDOC attachment's pane adds its own again.
    if (child->GetStatusPane() != nullptr)
    {
        child->GetStatusPane()->SetSupplementRecords(CsStatusRecords());
    }
    const int selected = reader->GetSelectedSupplement();
    CString file = reader->GetSupplementTempPath();
    if (selected != -1 && !file.IsEmpty())
    {
        const int kind = ViewKindForFile(file);
        if (kind == CsViewKind::Web)
        {
            file = MakeQuietHtmlCopy(file);
        }
        if (!file.IsEmpty())
        {
            child->SwitchView(kind);
            if (CsReaderViewBase* pane = child->GetDocumentPane(); pane != nullptr && pane->GetViewKind() == kind)
            {
                if (auto* unsupported = dynamic_cast<CsUnsupportedSupplementView*>(pane))
                {
                    unsupported->SetSupplement(selected, reader->GetSupplementFileName(selected));
                }
                pane->ShowFile(file);
                return;
            }
        }
    }
    child->SwitchView(CsViewKind::Invoice);
    CsISDOCView* invoice = child->GetISDOCPane();
    if (selected != -1 && invoice != nullptr && invoice == child->GetDocumentPane())
    {
        // An attachment selected but not extracted (missing from the package, refused by its check, declined): the
        // pane says so, never showing the package's own document under it.
        invoice->ShowRefusal(SupplementNotShownHeading(*reader, selected), SupplementNotShownReason(*reader, selected));
        return;
    }
    if (child->GetDocumentPane() != nullptr)
    {
        child->GetDocumentPane()->ShowFile(reader->GetDisplayPath());
    }
}
