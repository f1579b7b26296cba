// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "viewer/app/CsDocumentTreeFiller.h"

#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

class CsChildFrame;
class CsDirTreeCtrl;

// The bar at the left of the main window: the folder tree (drives, folders and ISDOC files; selecting a file opens
// it) above the document tree (the open document and its attachments; selecting an attachment shows it, its context
// menu opens or saves it). The captions above the trees are painted by the bar. The bar lies in a vertical splitter
// of the main window whose sash sets its width, between 200 and 600 pixels (scaled).
class CsListBar : public wxPanel
{
public:
    static constexpr int DocumentTreeId = 1001;
    static constexpr int FolderTreeId = 1015;

    explicit CsListBar(wxWindow* parent);

    // Makes the trees and the document tree's images; the folder tree shows ISDOC files.
    BOOL OnInitDialogBar();
    void InitImageList();
    void ShowDocumentTree(BOOL show);
    BOOL IsDocumentTreeShown() const { return m_bDocumentTreeShown; }

    wxTreeCtrl* GetDocumentTree() const { return m_pDocumentTree; }
    CsDirTreeCtrl* GetFolderTree() const { return m_pFolderTree; }
    wxImageList& GetImageList() { return m_images; }

    // The document tree shows the node (the root and its children); the previous items go.
    void FillDocumentTree(const CsDocumentTreeNode& root);
    void ClearDocumentTree();
    // The item data of a document-tree item (CsDocumentTreeData or an attachment's index); -2 for a null item.
    int GetItemData(const wxTreeItemId& item) const;
    // Selects the document-tree item that carries the data (the first in tree order); FALSE when none does.
    BOOL SelectItemByData(int data);
    // The attachment's item shows that it did not check (its image, and the problem as its tooltip): for one found
    // changed after the tree was filled.
    void ShowSupplementProblem(int index, const CString& problem);
    // The folder tree opens down to the path in the background and keeps it as its current folder; the selection
    // this makes opens nothing.
    void SelectPathInFolderTree(const CString& path);

    // The tree whose caption was last painted as holding the focus; null when neither was.
    const wxTreeCtrl* GetCaptionDrawnFocused() const { return m_pCaptionDrawnFocused; }

    // A width the bar may take: at least 200 and at most 600 pixels, scaled.
    static int ClampWidth(int width);
    // The rectangles of the layout: the folder tree's caption and tree, then the document tree's, for a client area
    // of width x height.
    struct Layout
    {
        wxRect folderCaption;
        wxRect folderTree;
        wxRect documentCaption;
        wxRect documentTree;
    };
    Layout ComputeLayout(int width, int height) const;

    void OnDocumentTreeSelChanged(wxTreeEvent& event);
    void OnDocumentTreeItemActivated(wxTreeEvent& event);
    void OnFolderTreeSelChanged(wxTreeEvent& event);
    // A click on the selected file, Enter or Space on a file: the file is opened, or read anew when it is open
    // (CsReaderApp::OpenFile).
    void OnFolderTreeClick(wxMouseEvent& event);
    void OnFolderTreeDoubleClick(wxMouseEvent& event);
    void OnFolderTreeItemActivated(wxTreeEvent& event);
    // The context menu of the document tree's item at a point of the tree's client area (its picture or name).
    void ShowContextMenu(const wxPoint& point);
    // The item selected (which shows it) and, for an attachment, its menu at the point of the tree's client area.
    void ShowItemMenu(const wxTreeItemId& item, const wxPoint& point);
    void OnOpenSupplement(wxCommandEvent& event);
    void OnSaveSupplementAs(wxCommandEvent& event);

private:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnDocumentTreeKeyDown(wxKeyEvent& event);
    // Opens (or reads anew) the folder tree's file, once the tree's event has ended; nothing for a folder.
    void OpenFolderTreeFile(const wxTreeItemId& item);
    // Opens (or reads anew) the file once the event now handled has ended; of files asked for before then, the last.
    void OpenLater(const CString& path);
    void InsertNode(const wxTreeItemId& parent, const CsDocumentTreeNode& node);
    // The first document-tree item in tree order that carries the data; not ok when none does.
    wxTreeItemId FindItemByData(int data) const;
    void OnDocumentTreeToolTip(wxTreeEvent& event);

    BOOL m_bDocumentTreeShown = TRUE;
    wxTreeCtrl* m_pDocumentTree = nullptr;
    CsDirTreeCtrl* m_pFolderTree = nullptr;
    wxImageList m_images;
    // Set while the bar changes the document tree itself: the selection events this causes are not the user's.
    bool m_bFilling = false;
    // Set by a double click in the folder tree until the activation the tree makes of it.
    bool m_bDoubleClicked = false;
    // The file the folder tree asked to open once its event has ended, and whether that call is queued.
    CString m_strOpenLater;
    bool m_bOpenQueued = false;
    const wxTreeCtrl* m_pCaptionDrawnFocused = nullptr;
};

// The list bar of the program's main window and its trees; null without a main window.
CsListBar* GetListBar();
CsDirTreeCtrl* GetFolderTree();
wxTreeCtrl* GetDocumentTree();
void ShowListBar(BOOL show);
void ShowDocumentTree(BOOL show);
// The folder tree's background fill.
void PopulateFolderTree();
void SelectPathInFolderTree(const CString& path);
void ClearDocumentTree();
// The document tree of the application reader's document, when it holds one.
void FillDocumentTree();
// Shows what the reader selected in the document pane: the attachment in the pane of its kind, else the document.
void ShowSelectedItem(CsChildFrame* child);
