// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsImageView.h"

// The pane of an attachment the program cannot show itself (kind 5): the desktop's icon of the file's type, always
// below the header band's height; a double click on the icon hands the file to the desktop's opener, within the
// rules for attachments (CsSupplementOpener).
class CsUnsupportedSupplementView : public CsImageView
{
public:
    explicit CsUnsupportedSupplementView(wxWindow* parent);

    int GetViewKind() const override { return 5; }
    BOOL HasHeader() const override { return TRUE; }
    void InitPane() override;
    void ShowFile(const CString& path) override;

    // The name the attachment has in the document, shown and used when the user is asked about opening it.
    void SetSupplementName(const CString& name) { m_strSupplementName = name; }
    const CString& GetSupplementName() const { return m_strSupplementName; }
    const CString& GetSupplementPath() const { return m_strPath; }
    // The icon of the file's type (48 pixels, scaled), or a plain document picture when the desktop has none.
    static wxImage LoadShellIcon(const CString& path);
    // The double click at the point: opens the file when the point hits the icon.
    void OpenAt(int x, int y);

private:
    void OnLButtonDblClk(wxMouseEvent& event);

    CString m_strPath;
    CString m_strSupplementName;
};
