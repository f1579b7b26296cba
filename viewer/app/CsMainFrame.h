// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

#include <wx/accel.h>
#include <wx/frame.h>

#include <vector>

class CsChildFrame;
class CsListBar;
class wxSplitterEvent;
class wxSplitterWindow;
class wxToolBar;

// The main window: menu bar, toolbar and the document window. Files dropped on it are opened (the first one only).
class CsMainFrame : public wxFrame
{
public:
    CsMainFrame();
    ~CsMainFrame() override;

    // Makes the bars and the document window; FALSE when the document window cannot be made.
    BOOL Create();
    // Rebuilds the menu bar from the current language's texts.
    void RebuildMenus();
    CsChildFrame* GetChildFrame() const { return m_pChildFrame; }
    CsListBar* GetListBar() const { return m_pListBar; }
    wxSplitterWindow* GetBarSplitter() const { return m_pBarSplitter; }
    // Shows or hides the list bar at the window's left.
    void ShowListBar(BOOL show);
    // The list bar's width while it is shown (its default width while hidden).
    int GetListBarWidth() const;
    void OnDropFiles(const wxArrayString& files);

    // The panes the keyboard moves between, in reading order: the folder tree, the document tree, the document pane
    // and the status pane below it; those not shown are left out.
    std::vector<wxWindow*> GetKeyboardPanes() const;
    // Moves the focus into the pane after (or before) the one that holds it, round the ends; from outside every
    // pane to the first (or last). With fromPaneOnly, FALSE and nothing moved while the focus is outside them.
    BOOL MoveFocusBetweenPanes(bool forward, BOOL fromPaneOnly);
    // The windows Tab moves between, in reading order: each pane's own (CsReaderViewBase::GetTabStops; a tree is
    // one), so that the controls inside a pane (the find bar's, the source button) are reached as well.
    std::vector<wxWindow*> GetTabStops() const;
    // Moves the focus to the stop after (or before) the one that holds it, round the ends. FALSE and nothing moved
    // while the focus is outside the panes: a window of its own keeps its Tab.
    BOOL MoveFocusByTab(bool forward);

    // The keys of the commands, as the frame's accelerator table holds them.
    static std::vector<wxAcceleratorEntry> AcceleratorEntries();
    // The toolbar's commands from left to right; 0 stands for a separator.
    static std::vector<int> ToolBarCommands();

private:
    void CreateToolBarButtons();
    // The focus frames and the trees' captions follow the focus however it moves.
    void WatchFocus();
    void OnFocusMoved();

    void OnBarSashChanging(wxSplitterEvent& event);

    CsChildFrame* m_pChildFrame = nullptr;
    CsListBar* m_pListBar = nullptr;
    wxSplitterWindow* m_pBarSplitter = nullptr;
    int m_iListBarWidth = 0;
    // The GTK handlers WatchFocus connected, which hold this frame: the window's own destruction still moves the
    // focus after this class's part is gone.
    std::vector<unsigned long> m_focusHandlers;
};
