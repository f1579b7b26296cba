// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <wx/string.h>

// Option flags of the file dialogs, with the values the callers set.
constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_NOCHANGEDIR = 0x8;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x20000;
constexpr DWORD OFN_EXPLORER = 0x80000;

// What a file or folder dialog would ask, handed to an installed answerer instead of showing it.
struct CsFileDialogRequest
{
    enum Kind
    {
        OPEN_FILE,
        SAVE_FILE,
        CHOOSE_FOLDER
    };
    Kind eKind = OPEN_FILE;
    CString strTitle;
    // The wildcard as wx takes it ("Invoices|*.isdoc|All|*").
    wxString strWildcard;
    CString strInitialFolder;
    CString strFileName;
    // wx's 0-based index of the filter shown first.
    int iFilterIndex = 0;
    DWORD dwFlags = 0;
};

class ICsFileDialogAnswerer
{
public:
    virtual ~ICsFileDialogAnswerer() = default;
    // IDOK (1) with the chosen path, or IDCANCEL (2).
    virtual int Answer(const CsFileDialogRequest& request, CString& path) = 0;
};

// The shared part of the open and save dialogs: title, filter, initial folder, options and the chosen path.
// DoModal shows wx's file dialog over the program's top window (or asks the installed answerer).
class CsFileDialogBase
{
public:
    CsFileDialogBase(BOOL open, const CString& title, const CString& filter);
    virtual ~CsFileDialogBase() = default;

    virtual void SetDefaultFlags();
    // IDOK (1) when a path was chosen, else IDCANCEL (2).
    virtual int DoModal();

    void SetTitle(const CString& title) { m_strTitle = title; }
    // Pairs of description and pattern separated by "|", as "Invoices|*.isdoc|All|*.*||".
    void SetFilter(const CString& filter) { m_strFilter = filter; }
    void SetInitialFolder(const CString& folder) { m_strInitialFolder = folder; }
    void SetFileName(const CString& name) { m_strDefaultFileName = name; }
    // 1-based as the callers count their filters; below 0: not set.
    void SetFilterIndex(int index) { m_iFilterIndex = index; }
    void SetNoChangeDir(BOOL set) { SetFlag(OFN_NOCHANGEDIR, set); }
    void SetAllowMultiSelect(BOOL set) { SetFlag(OFN_ALLOWMULTISELECT, set); }
    void SetExplorerStyle(BOOL set) { SetFlag(OFN_EXPLORER, set); }
    void SetShowNetworkButton(BOOL show) { SetFlag(OFN_NONETWORKBUTTON, !show); }
    void SetShowReadOnly(BOOL show) { SetFlag(OFN_HIDEREADONLY, !show); }
    DWORD GetFlags() const { return m_dwFlags; }

    const CString& GetPathName() const { return m_strResultPath; }
    CString GetFileName() const;
    CString GetFolderPath() const;
    CString GetFileExt() const;

    // The filter as wx's wildcard: the empty pairs at the end dropped, "*.*" written "*", and the letters of
    // each pattern matched in either case, as the program recognises its files whatever the case.
    static wxString BuildWildcard(const CString& filter);
    static void SetAnswerer(ICsFileDialogAnswerer* answerer);
    static ICsFileDialogAnswerer* GetAnswerer();

protected:
    void SetFlag(DWORD flag, BOOL set);

    CString m_strFilter;
    CString m_strInitialFolder;
    CString m_strTitle;
    int m_iFilterIndex = -1;
    BOOL m_bOpen;
    CString m_strDefaultFileName;
    DWORD m_dwFlags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NONETWORKBUTTON;
    CString m_strResultPath;
    CString m_strResultTitle;
};

class CsOpenFileDialog : public CsFileDialogBase
{
public:
    CsOpenFileDialog();
    explicit CsOpenFileDialog(const CString& title);
    CsOpenFileDialog(const CString& title, const CString& filter);
    void SetDefaultFlags() override;
};

// Asks before a chosen file that exists is replaced.
class CsSaveFileDialog : public CsFileDialogBase
{
public:
    CsSaveFileDialog();
    explicit CsSaveFileDialog(const CString& title);
    CsSaveFileDialog(const CString& title, const CString& filter);
    void SetDefaultFlags() override;
};

// Helpers over a dialog on the stack: on OK, name is the chosen file's name and folder its folder.
BOOL BrowseOpenFile(CString& folder, CString& name, const CString& title, const CString& filter, int filterIndex = -1);
BOOL BrowseSaveFile(CString& folder, CString& name, const CString& title, const CString& filter, int filterIndex = -1);
