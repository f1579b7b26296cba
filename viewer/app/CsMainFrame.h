// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

#include <wx/frame.h>

class CsChildFrame;
class wxToolBar;

// The main window: menu bar, toolbar and the document window. Files dropped on it are opened (the first one only).
class CsMainFrame : public wxFrame
{
public:
    CsMainFrame();

    // Makes the bars and the document window; FALSE when the document window cannot be made.
    BOOL Create();
    // Rebuilds the menu bar from the current language's texts.
    void RebuildMenus();
    CsChildFrame* GetChildFrame() const { return m_pChildFrame; }
    void OnDropFiles(const wxArrayString& files);

private:
    void CreateToolBarButtons();

    CsChildFrame* m_pChildFrame = nullptr;
};
