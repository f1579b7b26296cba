// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

#include <wx/panel.h>
#include <wx/splitter.h>

class CsISDOCView;
class CsReaderViewBase;
class CsStatusView;

// The splitter of the document window: the document pane above, the status pane below.
class CsSplitterWnd : public wxSplitterWindow
{
public:
    explicit CsSplitterWnd(wxWindow* parent);
};

// The document window, one for the whole run: a splitter whose upper row shows a pane of the current kind and whose
// lower row is the status pane, 15 % of the height.
class CsChildFrame : public wxPanel
{
public:
    explicit CsChildFrame(wxWindow* parent);

    // Makes the splitter with the wallpaper above and the status pane below; FALSE when a pane cannot be made.
    BOOL OnCreateClient();
    BOOL CreateSplitter();
    // Puts a new pane of the kind into the row (0 document, 1 status) and destroys the one it replaces.
    BOOL ReplaceView(int kind, int row);
    // FALSE, and nothing changed, when the document pane has that kind already or the pane cannot be made.
    BOOL SwitchView(int kind);
    void SetStatusRowPercent(int percent);

    CsISDOCView* GetISDOCPane() const { return m_pISDOCPane; }
    CsStatusView* GetStatusPane() const { return m_pStatusPane; }
    CsReaderViewBase* GetDocumentPane() const { return m_pDocumentPane; }
    CsSplitterWnd* GetSplitter() const { return m_pSplitter; }

    // A new pane of the kind, or null for kinds without a pane.
    static CsReaderViewBase* CreateViewForKind(int kind, wxWindow* parent);

private:
    void OnSize(wxSizeEvent& event);

    CsSplitterWnd* m_pSplitter = nullptr;
    CsISDOCView* m_pISDOCPane = nullptr;
    CsStatusView* m_pStatusPane = nullptr;
    CsReaderViewBase* m_pDocumentPane = nullptr;
    BOOL m_bSplitterCreated = FALSE;
};
