// SPDX-License-Identifier: MIT
#include "viewer/app/CAboutDlg.h"

#include "viewer/app/ReaderCommandTexts.h"
#include "viewer/app/ReaderImages.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CFileVersionInfo.h"
#include "viewer/toolkit/CsDialogButton.h"
#include "viewer/toolkit/CsImage.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace
{
// The bytes are read as UTF-8 whatever the locale; text that is not valid UTF-8 gives an empty
// string.
wxString ToWx(const CString& text)
{
    return wxString::FromUTF8(text.GetString());
}
} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, ToWx(LoadResString(ReaderText::AboutTitle)))
{
    ReaderImages::Install();
    const int gap = FromDIP(7);
    // The size is in dialog units, so the picture's area scales with the dialog's font.
    m_pPicture = new CsImageCtrl(this, kPictureId, wxDefaultPosition, ConvertDialogToPixels(wxSize(56, 130)));
    m_pTitle = new wxStaticText(this, kTitleId, ToWx(LoadResString(ReaderText::AppTitle)));
    auto* description = new wxStaticText(this, wxID_ANY, ToWx(LoadResString(ReaderText::AboutDescription)));
    // Without a wrap width the description would stay on one line and widen the whole dialog; only
    // the width of the converted size counts.
    description->Wrap(ConvertDialogToPixels(wxSize(160, 0)).GetWidth());
    // Both labels hold their template text until OnInitDialog replaces it.
    m_pVersion = new wxStaticText(this, kVersionId, ToWx(LoadResString(ReaderText::AboutVersionTemplate)));
    m_pCopyright = new wxStaticText(this, kCopyrightId, ToWx(LoadResString(ReaderText::AboutCopyrightTemplate)));

    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(m_pTitle, 0, wxBOTTOM, gap);
    texts->Add(description, 0, wxBOTTOM, gap);
    texts->Add(m_pVersion, 0, wxBOTTOM, gap / 2);
    texts->Add(m_pCopyright, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_pPicture, 0, wxRIGHT, gap);
    row->Add(texts, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 1, wxEXPAND | wxALL, gap);
    sizer->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    auto* ok = new CsDialogButton(this, wxID_OK, ToWx(LoadResString(ReaderText::ButtonOk)));
    ok->SetDefault();
    sizer->Add(ok, 0, wxALIGN_RIGHT | wxALL, gap);
    SetSizer(sizer);
    Bind(wxEVT_INIT_DIALOG, &CAboutDlg::OnInitDialogEvent, this);
}

void CAboutDlg::OnInitDialogEvent(wxInitDialogEvent& event)
{
    // Skipping lets the toolkit's own handling of the event run as well.
    event.Skip();
    OnInitDialog();
}

BOOL CAboutDlg::OnInitDialog()
{
    // Once only: the box is filled in before its showing, and the toolkit asks again after it.
    if (m_bFilled)
    {
        return TRUE;
    }
    m_bFilled = true;
    m_pPicture->LoadFromResource(ReaderImages::AboutPicture, "SVG");
    if (m_pPicture->GetImage() != nullptr)
    {
        m_pPicture->GetImage()->SetHighQuality(TRUE);
    }

    m_titleFont = m_pTitle->GetFont();
    m_titleFont.MakeBold();
    // Half as large again, reckoned in fractions of a point: 9 points become 13.5.
    m_titleFont.SetFractionalPointSize(m_titleFont.GetFractionalPointSize() * 3 / 2);
    m_pTitle->SetFont(m_titleFont);
    m_pTitle->SetForegroundColour(wxColour(0, 0, 128));

    CString version;
    CFileVersionInfo info;
    if (info.CreateFromModule(nullptr))
    {
        // The highest index is read first, which puts the major number at parts[0], the order
        // VersionText prints.
        const WORD parts[4] = {info.GetFileVersion(3), info.GetFileVersion(2), info.GetFileVersion(1),
                               info.GetFileVersion(0)};
        version = VersionText(parts);
        m_pCopyright->SetLabelText(ToWx(info.GetLegalCopyright()));
    }
    m_pVersion->SetLabelText(ToWx(version));
    // Comes after the labels and the title's font are set, because it fits the dialog to what they
    // now need.
    GetSizer()->SetSizeHints(this);
    return TRUE;
}

bool CAboutDlg::Show(bool show)
{
    // A place of its own, at its final size, before the window manager maps it: one that names none is put at the
    // screen's corner, and the toolkit fills a dialog in only after it asked for it to be shown, too late to move it.
    if (show && !IsShown())
    {
        // Filling changes the size, so it has to precede the centring. The toolkit's later
        // initialisation event finds m_bFilled set and changes nothing. A dialog already on the
        // screen skips both steps and stays where the user moved it.
        OnInitDialog();
        CentreOnParent();
    }
    return wxDialog::Show(show);
}

CString CAboutDlg::VersionText(const WORD parts[4])
{
    CString text;
    text.Format("%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
    return text;
}
