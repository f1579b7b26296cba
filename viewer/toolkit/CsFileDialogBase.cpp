// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsFileDialogBase.h"

#include "common/CsFileUtils.h"
#include "common/CsText.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDialogTexts.h"

#include <wx/app.h>
#include <wx/filedlg.h>

#include <cctype>

namespace
{
ICsFileDialogAnswerer* g_pAnswerer = nullptr;

// "*.isdoc" becomes "*.[iI][sS][dD][oO][cC]": the file chooser's patterns are case-sensitive.
std::string EitherCase(const std::string& pattern)
{
    std::string out;
    for (const char c : pattern)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte) && byte < 0x80)
        {
            out += '[';
            out += static_cast<char>(std::tolower(byte));
            out += static_cast<char>(std::toupper(byte));
            out += ']';
        }
        else
        {
            out += c;
        }
    }
    return out;
}
} // namespace

CsFileDialogBase::CsFileDialogBase(BOOL open, const CString& title, const CString& filter)
    : m_strFilter(filter), m_strTitle(title), m_bOpen(open)
{
}

void CsFileDialogBase::SetDefaultFlags()
{
    m_dwFlags |= OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NONETWORKBUTTON;
}

void CsFileDialogBase::SetFlag(DWORD flag, BOOL set)
{
    m_dwFlags = set ? (m_dwFlags | flag) : (m_dwFlags & ~flag);
}

void CsFileDialogBase::SetAnswerer(ICsFileDialogAnswerer* answerer)
{
    g_pAnswerer = answerer;
}

ICsFileDialogAnswerer* CsFileDialogBase::GetAnswerer()
{
    return g_pAnswerer;
}

wxString CsFileDialogBase::BuildWildcard(const CString& filter)
{
    CsList<CString> parts = CsText::Split(filter, "|");
    while (parts.GetCount() > 0 && parts.Last().IsEmpty())
    {
        parts.RemoveAt(parts.GetCount() - 1);
    }
    std::string wildcard;
    for (int i = 0; i < parts.GetCount(); ++i)
    {
        std::string part = parts[i].Str();
        if (i % 2 == 1)
        {
            // Patterns are separated by ";"; "*.*" means every file, also those without a dot.
            std::string patterns;
            for (const CString& pattern : CsText::Split(CString(part), ";"))
            {
                const std::string one = pattern.Str() == "*.*" ? std::string("*") : EitherCase(pattern.Str());
                patterns += patterns.empty() ? one : ";" + one;
            }
            part = patterns;
        }
        wildcard += i == 0 ? part : "|" + part;
    }
    return wxString::FromUTF8(wildcard);
}

int CsFileDialogBase::DoModal()
{
    m_strResultPath.Empty();
    m_strResultTitle.Empty();
    CsFileDialogRequest request;
    request.eKind = m_bOpen ? CsFileDialogRequest::OPEN_FILE : CsFileDialogRequest::SAVE_FILE;
    request.strTitle = m_strTitle;
    request.strWildcard = BuildWildcard(m_strFilter);
    request.strInitialFolder = m_strInitialFolder;
    request.strFileName = m_bOpen ? CString() : m_strDefaultFileName;
    request.iFilterIndex = m_iFilterIndex > 0 ? m_iFilterIndex - 1 : 0;
    request.dwFlags = m_dwFlags;

    int result = IDCANCEL;
    CString path;
    if (g_pAnswerer != nullptr)
    {
        result = g_pAnswerer->Answer(request, path);
    }
    else
    {
        long style = m_bOpen ? wxFD_OPEN : (wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (m_bOpen && (m_dwFlags & OFN_FILEMUSTEXIST))
        {
            style |= wxFD_FILE_MUST_EXIST;
        }
        if (m_bOpen && (m_dwFlags & OFN_ALLOWMULTISELECT))
        {
            style |= wxFD_MULTIPLE;
        }
        if (!(m_dwFlags & OFN_NOCHANGEDIR))
        {
            style |= wxFD_CHANGE_DIR;
        }
        wxWindow* owner = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
        wxFileDialog dialog(owner, wxString::FromUTF8(request.strTitle.GetString()),
                            wxString::FromUTF8(request.strInitialFolder.GetString()),
                            wxString::FromUTF8(request.strFileName.GetString()), request.strWildcard, style);
        if (m_iFilterIndex >= 0)
        {
            dialog.SetFilterIndex(request.iFilterIndex);
        }
        CsDialogTexts::LabelFileDialog(dialog, m_bOpen ? CsDialogTexts::Get().strOpen : CsDialogTexts::Get().strSave);
        CsDialogTexts::FitFileDialog(dialog);
        if (dialog.ShowModal() == wxID_OK)
        {
            path = CString(dialog.GetPath().utf8_str().data());
            result = IDOK;
        }
    }
    if (result == IDOK && !path.IsEmpty())
    {
        m_strResultPath = path;
        m_strResultTitle = CsFileUtils::GetFileName(path);
        return IDOK;
    }
    return IDCANCEL;
}

CString CsFileDialogBase::GetFileName() const
{
    return CsFileUtils::GetFileName(m_strResultPath);
}

CString CsFileDialogBase::GetFolderPath() const
{
    return CsFileUtils::GetFolderPart(m_strResultPath);
}

CString CsFileDialogBase::GetFileExt() const
{
    return CsFileUtils::GetExtension(m_strResultPath);
}

CsOpenFileDialog::CsOpenFileDialog() : CsFileDialogBase(TRUE, CString(), CString())
{
    SetDefaultFlags();
}

CsOpenFileDialog::CsOpenFileDialog(const CString& title) : CsFileDialogBase(TRUE, title, CString())
{
    SetDefaultFlags();
}

CsOpenFileDialog::CsOpenFileDialog(const CString& title, const CString& filter) : CsFileDialogBase(TRUE, title, filter)
{
    SetDefaultFlags();
}

void CsOpenFileDialog::SetDefaultFlags()
{
    CsFileDialogBase::SetDefaultFlags();
}

CsSaveFileDialog::CsSaveFileDialog() : CsFileDialogBase(FALSE, CString(), CString()) {}

CsSaveFileDialog::CsSaveFileDialog(const CString& title) : CsFileDialogBase(FALSE, title, CString()) {}

CsSaveFileDialog::CsSaveFileDialog(const CString& title, const CString& filter) : CsFileDialogBase(FALSE, title, filter)
{
}

void CsSaveFileDialog::SetDefaultFlags()
{
    CsFileDialogBase::SetDefaultFlags();
}

namespace
{
BOOL Browse(CsFileDialogBase& dialog, CString& folder, CString& name, int filterIndex)
{
    dialog.SetInitialFolder(folder);
    dialog.SetFilterIndex(filterIndex);
    if (dialog.DoModal() != IDOK)
    {
        return FALSE;
    }
    name = dialog.GetFileName();
    folder = dialog.GetFolderPath();
    return TRUE;
}
} // namespace

BOOL BrowseOpenFile(CString& folder, CString& name, const CString& title, const CString& filter, int filterIndex)
{
    CsOpenFileDialog dialog(title, filter);
    return Browse(dialog, folder, name, filterIndex);
}

BOOL BrowseSaveFile(CString& folder, CString& name, const CString& title, const CString& filter, int filterIndex)
{
    CsSaveFileDialog dialog(title, filter);
    return Browse(dialog, folder, name, filterIndex);
}
