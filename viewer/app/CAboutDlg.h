// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <wx/dialog.h>
#include <wx/font.h>

class CsImageCtrl;
class wxInitDialogEvent;
class wxStaticText;

// The about box: the program's picture, its title in bold dark blue, what it is for, the build's version and its
// copyright. Modal, made on the stack by the about command.
class CAboutDlg : public wxDialog
{
public:
    static constexpr int kPictureId = 1026;
    static constexpr int kTitleId = 1005;
    static constexpr int kVersionId = 1002;
    static constexpr int kCopyrightId = 1003;

    explicit CAboutDlg(wxWindow* parent);

    BOOL OnInitDialog();
    // Filled in and centred on its parent before it is first shown, so that the window manager maps it there.
    bool Show(bool show = true) override;
    // "major.minor.patch.build" of the program's version data, major first; empty when there is none.
    static CString VersionText(const WORD parts[4]);

    CsImageCtrl* GetPicture() const { return m_pPicture; }
    wxStaticText* GetTitleControl() const { return m_pTitle; }
    wxStaticText* GetVersionControl() const { return m_pVersion; }
    wxStaticText* GetCopyrightControl() const { return m_pCopyright; }

private:
    void OnInitDialogEvent(wxInitDialogEvent& event);

    CsImageCtrl* m_pPicture = nullptr;
    wxFont m_titleFont;
    wxStaticText* m_pTitle = nullptr;
    wxStaticText* m_pVersion = nullptr;
    wxStaticText* m_pCopyright = nullptr;
    bool m_bFilled = false;
};
