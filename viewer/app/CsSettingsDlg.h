// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/toolkit/CsWndResizer.h"

#include <wx/dialog.h>

#include <memory>

class wxButton;
class wxInitDialogEvent;
class wxTextCtrl;

// The settings dialog: edits a working copy of the shared settings (documents folder, attachments folder pattern,
// report and detail templates) and, on OK, hands the edited values to the shared settings and saves the INI file.
// Cancel discards the copy. Resizable through the dialog layout engine; it cannot be made smaller than it starts.
class CsSettingsDlg : public wxDialog
{
public:
    static constexpr int kTemplateEdit = 1007;
    static constexpr int kTemplateBrowse = 1008;
    static constexpr int kDocumentEdit = 1009;
    static constexpr int kDocumentBrowse = 1010;
    static constexpr int kSupplementEdit = 1019;
    static constexpr int kSupplementBrowse = 1020;
    static constexpr int kDefaults = 1023;
    static constexpr int kDetailEdit = 1024;
    static constexpr int kDetailBrowse = 1025;
    static constexpr int kLine = 1027;

    CsSettingsDlg(std::shared_ptr<CsReaderSettings> settings, wxWindow* parent);

    BOOL OnInitDialog();
    void OnBrowseXsl();
    void OnBrowseDocumentFolder();
    void OnBrowseSupplementFolder();
    void OnBrowseDetailXsl();
    void OnDefaults();
    // The edits into the copy, the copy's values into the shared settings, the shared settings into the INI file;
    // FALSE when the file could not be written (the shared settings keep the new values for this run).
    BOOL SaveSettings();
    // save TRUE: the edits into the copy; FALSE: the copy into the edits.
    void DoDataExchange(BOOL save);

    const CsReaderSettings& GetWorkingCopy() const { return m_settings; }
    CsWndResizer& GetResizer() { return m_resizer; }

private:
    void BindEvents();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnInitDialogEvent(wxInitDialogEvent& event);

    CsWndResizer m_resizer;
    CsReaderSettings m_settings;
    std::shared_ptr<CsReaderSettings> m_pSharedSettings;
    wxTextCtrl* m_pTemplateEdit = nullptr;
    wxTextCtrl* m_pDocumentEdit = nullptr;
    wxTextCtrl* m_pSupplementEdit = nullptr;
    wxTextCtrl* m_pDetailEdit = nullptr;
};
