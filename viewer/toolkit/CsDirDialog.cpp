// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsDirDialog.h"

#include "common/CsFileUtils.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDialogTexts.h"
#include "viewer/toolkit/CsFileDialogBase.h"

#include <wx/app.h>
#include <wx/dirdlg.h>

// Asks the user for one folder and keeps the choice for GetPath. The setters and constructors only
// store the title, folders and options; DoModal reads them, so they must be set before it runs. It
// puts the question either to the installed answerer or to a wx dialog, and both ways end in the
// same check of result and path.
CsDirDialog::CsDirDialog()
{
    SetDefaults();
}

CsDirDialog::CsDirDialog(const CString& title) : m_strTitle(title)
{
    SetDefaults();
}

CsDirDialog::CsDirDialog(const CString& title, const CString& startFolder) : m_strTitle(title)
{
    // A virtual call made during construction runs this class's SetDefaults, not a derived class's
    // override.
    SetDefaults();
    SetStartFolder(startFolder);
}

void CsDirDialog::SetDefaults()
{
    m_bNewStyle = TRUE;
    m_bUnused = FALSE;
    m_bIncludeFiles = FALSE;
}

void CsDirDialog::SetStartFolder(const CString& folder)
{
    m_strStartFolder = CsFileUtils::ExcludeTrailingBackslash(folder);
}

void CsDirDialog::SetRootFolder(const CString& folder)
{
    m_strRootFolder = CsFileUtils::ExcludeTrailingBackslash(folder);
}

UINT CsDirDialog::FillBrowseInfo() const
{
    // Only the answerer receives these flags; the wx dialog takes its style from m_bNewStyle
    // alone. New style with files and junctions gives 0x48 | 0x4000 | 0x10000 = 0x14048.
    UINT flags =
        m_bNewStyle ? (BIF_NEWDIALOGSTYLE | BIF_RETURNFSANCESTORS) : (BIF_NONEWFOLDERBUTTON | BIF_RETURNFSANCESTORS);
    if (m_bIncludeFiles)
    {
        flags |= BIF_BROWSEINCLUDEFILES;
    }
    if (m_bFileJunctions)
    {
        flags |= BIF_BROWSEFILEJUNCTIONS;
    }
    return flags;
}

int CsDirDialog::DoModal()
{
    // Cleared first, so that after a cancel GetPath returns empty rather than the folder of an
    // earlier run.
    m_strResultPath.Empty();
    if (!m_strRootFolder.IsEmpty() && !CsFileUtils::FolderExists(m_strRootFolder))
    {
        return IDCANCEL;
    }
    CString path;
    int result = IDCANCEL;
    if (ICsFileDialogAnswerer* answerer = CsFileDialogBase::GetAnswerer())
    {
        CsFileDialogRequest request;
        request.eKind = CsFileDialogRequest::CHOOSE_FOLDER;
        request.strTitle = m_strTitle;
        request.strInitialFolder = m_strStartFolder.IsEmpty() ? m_strRootFolder : m_strStartFolder;
        request.dwFlags = FillBrowseInfo();
        result = answerer->Answer(request, path);
    }
    else
    {
        long style = wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST;
        if (!m_bNewStyle)
        {
            style &= ~static_cast<long>(wxDD_NEW_DIR_BUTTON);
        }
        wxWindow* owner = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
        wxDirDialog dialog(
            owner, wxString::FromUTF8(m_strTitle.GetString()),
            wxString::FromUTF8((m_strStartFolder.IsEmpty() ? m_strRootFolder : m_strStartFolder).GetString()), style);
        // Both adjustments come before ShowModal, which returns only once the dialog is closed.
        CsDialogTexts::LabelFileDialog(dialog, CsDialogTexts::Get().strChoose);
        CsDialogTexts::FitFileDialog(dialog);
        if (dialog.ShowModal() == wxID_OK)
        {
            path = CString(dialog.GetPath().utf8_str().data());
            result = IDOK;
        }
    }
    // An IDOK with an empty path counts as a cancel, so IDOK guarantees that GetPath is not empty.
    if (result != IDOK || path.IsEmpty())
    {
        return IDCANCEL;
    }
    m_strResultPath = path;
    return IDOK;
}
