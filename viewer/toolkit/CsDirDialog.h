// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// The folder chooser: wx's folder dialog over the program's top window, opened on the start folder (or asks
// the file dialogs' installed answerer). A root folder limits nothing in the chooser itself; one that does not
// exist makes DoModal return IDCANCEL without showing anything.
class CsDirDialog
{
public:
    // Flags FillBrowseInfo reports, with the values of the system's folder browser.
    static constexpr UINT BIF_RETURNFSANCESTORS = 0x8;
    static constexpr UINT BIF_NEWDIALOGSTYLE = 0x40;
    static constexpr UINT BIF_NONEWFOLDERBUTTON = 0x200;
    static constexpr UINT BIF_BROWSEINCLUDEFILES = 0x4000;
    static constexpr UINT BIF_BROWSEFILEJUNCTIONS = 0x10000;

    CsDirDialog();
    explicit CsDirDialog(const CString& title);
    CsDirDialog(const CString& title, const CString& startFolder);
    virtual ~CsDirDialog() = default;

    virtual void SetDefaults();
    // IDOK (1) with a chosen folder, else IDCANCEL (2).
    virtual int DoModal();
    // The options as browser flags: new style 0x48, otherwise 0x208; files 0x4000; junctions 0x10000.
    virtual UINT FillBrowseInfo() const;

    void SetTitle(const CString& title) { m_strTitle = title; }
    // Stored without trailing separators.
    void SetStartFolder(const CString& folder);
    void SetRootFolder(const CString& folder);
    void SetNewStyle(BOOL set) { m_bNewStyle = set; }
    // The chooser lists folders only; kept for callers.
    void SetIncludeFiles(BOOL set) { m_bIncludeFiles = set; }
    void SetFileJunctions(BOOL set) { m_bFileJunctions = set; }
    const CString& GetPath() const { return m_strResultPath; }

private:
    BOOL m_bNewStyle = TRUE;
    BOOL m_bUnused = FALSE;
    BOOL m_bIncludeFiles = FALSE;
    BOOL m_bFileJunctions = FALSE;
    CString m_strTitle;
    CString m_strStartFolder;
    CString m_strResultPath;
    CString m_strRootFolder;
};
