// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsImageView.h"

// The pane of an attachment the program cannot show itself (kind 5): the desktop's icon of the file's type, always
// below the header band's height; a double click on the icon hands the file to the desktop's opener, within the
// rules for attachments (CsReaderApp::OpenSupplement).
class CsUnsupportedSupplementView : public CsImageView
{
public:
    explicit CsUnsupportedSupplementView(wxWindow* parent);

    int GetViewKind() const override { return 5; }
    BOOL HasHeader() const override { return TRUE; }
    void InitPane() override;
    void ShowFile(const CString& path) override;

    // The attachment the file is a copy of: its index in the reader's list (the double click opens it through the
    // application's gate, which asks about a changed one) and the name it has in the document, shown as the tooltip.
    void SetSupplement(int index, const CString& name)
    {
        m_iSupplement = index;
        m_strSupplementName = name;
    }
    int GetSupplementIndex() const { return m_iSupplement; }
    const CString& GetSupplementName() const { return m_strSupplementName; }
    const CString& GetSupplementPath() const { return m_strPath; }
    // The icon of the file's type (48 pixels, scaled), or a plain document picture when the desktop has none.
    static wxImage LoadShellIcon(const CString& path);
    // The double click at the point: opens the file when the point hits the icon.
    void OpenAt(int x, int y);

private:
    void OnLButtonDblClk(wxMouseEvent& event);

    CString m_strPath;
    int m_iSupplement = -1;
    CString m_strSupplementName;
};
