// SPDX-License-Identifier: MIT
#include "viewer/app/CsSettingsDlg.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsSupplementPlaceholders.h"
#include "viewer/app/ReaderCommandTexts.h"
#include "viewer/app/ReaderImages.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsDialogButton.h"
#include "viewer/toolkit/CsDirDialog.h"
#include "viewer/toolkit/CsFileDialogBase.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// CString texts are taken as UTF-8 here and in FromWx, so the two must stay a pair. Bytes that are
// not valid UTF-8 give an empty string.
wxString ToWx(const CString& text)
{
    return wxString::FromUTF8(text.GetString());
}

// The buffer from utf8_str lasts only until the end of the full expression, so the CString has to
// be built from it right here and not from a pointer kept for later.
CString FromWx(const wxString& text)
{
    return CString(text.utf8_str().data());
}

} // namespace

// Creates and places the controls but leaves the edits empty; OnInitDialog fills them from the
// working copy when the dialog is initialised. Null settings are accepted: the copy then keeps its
// defaults and SaveSettings returns FALSE.
CsSettingsDlg::CsSettingsDlg(std::shared_ptr<CsReaderSettings> settings, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, ToWx(LoadResString(ReaderText::SettingsTitle)), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pSharedSettings(std::move(settings))
{
    // The copy starts from the defaults and takes the shared values it edits. The detail template is taken too,
    // so that OK writes back what the dialog holds instead of resetting it to the default.
    if (m_pSharedSettings)
    {
        m_settings.SetDocumentStorage(m_pSharedSettings->GetDocumentStorage());
        m_settings.SetReportTemplate(m_pSharedSettings->GetReportTemplate());
        m_settings.SetSupplementStorage(m_pSharedSettings->GetSupplementStorage());
        m_settings.SetDetailTemplate(m_pSharedSettings->GetDetailTemplate());
    }

    // The gap is given in device-independent pixels and the edit width in dialog units, so the
    // first follows the screen's resolution and the second the dialog's font.
    const int gap = FromDIP(7);
    const int editWidth = ConvertDialogToPixels(wxSize(220, 0)).GetWidth();
    auto* grid = new wxFlexGridSizer(2, wxSize(gap / 2, gap / 2));
    grid->AddGrowableCol(0, 1);
    // Each call fills four cells of the two-column grid: the caption and an empty spacer, then the
    // edit and its browse button. Without the spacer the edit would land beside the caption and
    // shift every later cell. The edit is stored through the pointer for DoDataExchange; the
    // caption is returned so that a caller can hide it.
    auto addRow = [&](UINT label, int editId, int browseId, long editStyle, wxTextCtrl** edit)
    {
        auto* caption = new wxStaticText(this, wxID_ANY, ToWx(LoadResString(label)));
        grid->Add(caption, 0, wxALIGN_BOTTOM | wxTOP, gap / 2);
        grid->AddSpacer(0);
        *edit = new wxTextCtrl(this, editId, wxString(), wxDefaultPosition, wxSize(editWidth, -1), editStyle);
        grid->Add(*edit, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxButton(this, browseId, wxS("..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                  wxALIGN_CENTER_VERTICAL);
        return caption;
    };
    // This edit is read-only: its path changes through the browse button or the defaults, both of
    // which write to the copy first. That is why DoDataExchange does not read it back.
    addRow(ReaderText::SettingsTemplate, kTemplateEdit, kTemplateBrowse, wxTE_READONLY, &m_pTemplateEdit);
    addRow(ReaderText::SettingsDocumentFolder, kDocumentEdit, kDocumentBrowse, 0, &m_pDocumentEdit);
    addRow(ReaderText::SettingsSupplementFolder, kSupplementEdit, kSupplementBrowse, 0, &m_pSupplementEdit);
    wxStaticText* detailCaption =
        addRow(ReaderText::SettingsDetailTemplate, kDetailEdit, kDetailBrowse, 0, &m_pDetailEdit);
    // The detail template row exists but is not shown.
    detailCaption->Hide();
    // Though hidden, the edit still carries its value: DoDataExchange fills it from the copy and
    // reads it back on saving, so it has to exist.
    m_pDetailEdit->Hide();
    FindWindow(kDetailBrowse)->Hide();

    auto* defaults = new wxButton(this, kDefaults, ToWx(LoadResString(ReaderText::SettingsDefaults)));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new CsDialogButton(this, wxID_OK, ToWx(LoadResString(ReaderText::ButtonOk)));
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, gap / 2);
    buttons->Add(new CsDialogButton(this, wxID_CANCEL, ToWx(LoadResString(ReaderText::ButtonCancel))), 0);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, gap);
    sizer->Add(defaults, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    sizer->Add(new wxStaticLine(this, kLine), 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, gap);
    // The sizer gives the first arrangement at the screen's resolution; from then on the layout engine moves the
    // controls by their anchors, so the sizer is dropped once it has placed them.
    SetSizerAndFit(sizer);
    // Has to run while the sizer is still attached, because the positions it sets are the ones the
    // resizer starts from.
    Layout();
    // Deletes the sizer; the controls belong to the dialog and stay where they were placed. A
    // sizer left in place would arrange them again on each change of size and work against the
    // anchors.
    SetSizer(nullptr);
    BindEvents();
}

// Called from the constructor, so the initialisation handler is in place before the dialog is
// shown and wxWidgets sends that event.
void CsSettingsDlg::BindEvents()
{
    Bind(wxEVT_INIT_DIALOG, &CsSettingsDlg::OnInitDialogEvent, this);
    Bind(wxEVT_BUTTON, &CsSettingsDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CsSettingsDlg::OnCancel, this, wxID_CANCEL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseXsl(); }, kTemplateBrowse);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseDocumentFolder(); }, kDocumentBrowse);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseSupplementFolder(); }, kSupplementBrowse);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseDetailXsl(); }, kDetailBrowse);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDefaults(); }, kDefaults);
}

// The event is not skipped, so the default handling, which moves data through validators, does not
// run; DoDataExchange does that work here.
void CsSettingsDlg::OnInitDialogEvent(wxInitDialogEvent&)
{
    OnInitDialog();
}

BOOL CsSettingsDlg::OnInitDialog()
{
    DoDataExchange(FALSE);
    SetIcons(ReaderImages::AppIcons());
    // A repeated initialisation refreshes the edits and icons but does not attach the resizer or
    // set the anchors a second time.
    if (!m_resizer.IsAttached())
    {
        m_resizer.Attach(this);
        using R = CsWndResizer;
        // The report template's row shows the template, so it stretches like the folders' rows.
        m_resizer.SetAnchor(R::MemberRef(kTemplateEdit), R::ANCHOR_LEFT | R::ANCHOR_RIGHT);
        m_resizer.SetAnchor(R::MemberRef(kTemplateBrowse), R::ANCHOR_RIGHT);
        m_resizer.SetAnchor(R::MemberRef(kDocumentEdit), R::ANCHOR_LEFT | R::ANCHOR_RIGHT);
        m_resizer.SetAnchor(R::MemberRef(kDocumentBrowse), R::ANCHOR_RIGHT);
        m_resizer.SetAnchor(R::MemberRef(kSupplementEdit), R::ANCHOR_LEFT | R::ANCHOR_RIGHT);
        m_resizer.SetAnchor(R::MemberRef(kSupplementBrowse), R::ANCHOR_RIGHT);
        m_resizer.SetAnchor(R::MemberRef(kDetailEdit), R::ANCHOR_LEFT | R::ANCHOR_RIGHT);
        m_resizer.SetAnchor(R::MemberRef(kDetailBrowse), R::ANCHOR_RIGHT);
        // From here on the controls are also tied to the bottom edge, while the rows above are
        // not. Added height therefore opens between the rows and this button instead of stretching
        // the single-line edits.
        m_resizer.SetAnchor(R::MemberRef(kDefaults), R::ANCHOR_RIGHT | R::ANCHOR_BOTTOM);
        m_resizer.SetAnchor(R::MemberRef(kLine), R::ANCHOR_LEFT | R::ANCHOR_RIGHT | R::ANCHOR_BOTTOM);
        m_resizer.SetAnchor(R::MemberRef(wxID_OK), R::ANCHOR_RIGHT | R::ANCHOR_BOTTOM);
        m_resizer.SetAnchor(R::MemberRef(wxID_CANCEL), R::ANCHOR_RIGHT | R::ANCHOR_BOTTOM);
        // Taken while the dialog still has the size its sizer fitted, which makes that size the
        // smallest one allowed.
        m_resizer.SetMinimumToCurrentSize();
    }
    return TRUE;
}

void CsSettingsDlg::DoDataExchange(BOOL save)
{
    if (save)
    {
        m_settings.SetDocumentStorage(FromWx(m_pDocumentEdit->GetValue()));
        m_settings.SetSupplementStorage(FromWx(m_pSupplementEdit->GetValue()));
        m_settings.SetDetailTemplate(FromWx(m_pDetailEdit->GetValue()));
        return;
    }
    // ChangeValue, unlike SetValue, sends no text event, so filling the edits is not mistaken for
    // typing.
    m_pTemplateEdit->ChangeValue(ToWx(m_settings.GetReportTemplate()));
    m_pDocumentEdit->ChangeValue(ToWx(m_settings.GetDocumentStorage()));
    m_pSupplementEdit->ChangeValue(ToWx(m_settings.GetSupplementStorage()));
    m_pDetailEdit->ChangeValue(ToWx(m_settings.GetDetailTemplate()));
}

void CsSettingsDlg::OnBrowseXsl()
{
    // What was typed into the other edits stays: they are read before the copy is shown again.
    DoDataExchange(TRUE);
    CsOpenFileDialog dialog(LoadResString(ReaderText::PickTemplateTitle),
                            LoadResString(ReaderText::PickTemplateFilter));
    dialog.SetInitialFolder(CsFileUtils::GetFolderPart(m_settings.GetReportTemplate()));
    if (dialog.DoModal() == IDOK)
    {
        // The path goes into the copy and the whole copy is shown again. As the edits were read
        // into it above, the other rows get back what they already held.
        m_settings.SetReportTemplate(dialog.GetPathName());
        DoDataExchange(FALSE);
    }
}

void CsSettingsDlg::OnBrowseDocumentFolder()
{
    // Needed for two reasons: the folder picker starts from what is typed now, and showing the
    // copy again afterwards does not undo typing in the other edits.
    DoDataExchange(TRUE);
    // The setting may be a pattern, and a picker can start only in a real folder, so just the part
    // before the first placeholder is passed.
    CsDirDialog dialog(LoadResString(ReaderText::PickDocumentFolder),
                       CutAtFirstPlaceholder(m_settings.GetDocumentStorage()));
    if (dialog.DoModal() == IDOK)
    {
        m_settings.SetDocumentStorage(dialog.GetPath());
        DoDataExchange(FALSE);
    }
}

void CsSettingsDlg::OnBrowseSupplementFolder()
{
    DoDataExchange(TRUE);
    CsDirDialog dialog(LoadResString(ReaderText::PickSupplementFolder),
                       CutAtFirstPlaceholder(m_settings.GetSupplementStorage()));
    if (dialog.DoModal() == IDOK)
    {
        // The chosen folder replaces the whole pattern, placeholders included.
        m_settings.SetSupplementStorage(dialog.GetPath());
        DoDataExchange(FALSE);
    }
}

// Writes to the edit alone; the copy takes the path at the next DoDataExchange(TRUE), at the
// latest in SaveSettings. The other edits are not refreshed, so they need not be read first.
void CsSettingsDlg::OnBrowseDetailXsl()
{
    CsOpenFileDialog dialog(LoadResString(ReaderText::PickTemplateTitle),
                            LoadResString(ReaderText::PickTemplateFilter));
    if (dialog.DoModal() == IDOK)
    {
        m_pDetailEdit->ChangeValue(ToWx(dialog.GetPathName()));
    }
}

// Discards what was typed, since the edits are not read beforehand. Only the copy changes: the
// shared settings and the INI file keep their values until OK, and Cancel still leaves them as
// they were.
void CsSettingsDlg::OnDefaults()
{
    m_settings = CsReaderSettings();
    DoDataExchange(FALSE);
}

BOOL CsSettingsDlg::SaveSettings()
{
    DoDataExchange(TRUE);
    if (!m_pSharedSettings)
    {
        return FALSE;
    }
    // The four values are handed over one by one because the constructor took only these four into
    // the copy. Assigning the whole copy would put defaults over whatever else the shared settings
    // hold. A setting newly edited here needs a line in the constructor, in DoDataExchange and in
    // this place.
    m_pSharedSettings->SetDocumentStorage(m_settings.GetDocumentStorage());
    m_pSharedSettings->SetReportTemplate(m_settings.GetReportTemplate());
    m_pSharedSettings->SetSupplementStorage(m_settings.GetSupplementStorage());
    m_pSharedSettings->SetDetailTemplate(m_settings.GetDetailTemplate());
    return m_pSharedSettings->Save(CsReaderSettings::IniFilePath());
}

// A failed save is reported but does not keep the dialog open: it still closes with wxID_OK,
// because the shared settings, where there are any, have already taken the new values.
void CsSettingsDlg::OnOK(wxCommandEvent&)
{
    if (!SaveSettings())
    {
        CString message;
        message.Format(LoadResString(ReaderText::SettingsNotSaved).GetString(),
                       CsReaderSettings::IniFilePath().GetString());
        CQvnMsgBox::ShowAppMessageBox(message, MB_OK | MB_ICONERROR, 0);
    }
    EndModal(wxID_OK);
}

// Nothing has to be undone: browsing and the defaults touch only the copy and the edits, which go
// away with the dialog.
void CsSettingsDlg::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
