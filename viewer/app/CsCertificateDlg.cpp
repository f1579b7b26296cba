// SPDX-License-Identifier: MIT
#include "viewer/app/CsCertificateDlg.h"

#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsSignatureTexts.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsSignaturePresentation.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderCommandTexts.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CsDialogButton.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{
wxString ToWx(const CString& text)
{
    return wxString::FromUTF8(text.GetString());
}
} // namespace

CsCertificateDlg::CsCertificateDlg(CsLectorix* reader, wxWindow* parent, const CString& supplementName)
    : wxDialog(parent, wxID_ANY, ToWx(LoadResString(ReaderText::CertificateTitle)), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pReader(reader), m_strSupplementName(supplementName)
{
    // A real qualified certificate's subject and issuer run to several lines: the text scrolls, and the dialog grows
    // with it up to a part of the screen (OnInitDialog), so that the trust line at its end stays within reach.
    m_pText = new wxTextCtrl(this, kTextId, wxString(), wxDefaultPosition, ConvertDialogToPixels(wxSize(274, 115)),
                             wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxBORDER_SUNKEN);
    m_pText->SetMinSize(ConvertDialogToPixels(wxSize(274, 115)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pText, 1, wxEXPAND | wxALL, FromDIP(7));
    auto* ok = new CsDialogButton(this, wxID_OK, ToWx(LoadResString(ReaderText::ButtonOk)));
    ok->SetDefault();
    sizer->Add(ok, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(7));
    SetSizerAndFit(sizer);
    Bind(wxEVT_INIT_DIALOG, &CsCertificateDlg::OnInitDialogEvent, this);
}

void CsCertificateDlg::OnInitDialogEvent(wxInitDialogEvent& event)
{
    event.Skip();
    OnInitDialog();
}

BOOL CsCertificateDlg::OnInitDialog()
{
    SetText(BuildCertificateText());
    return TRUE;
}

void CsCertificateDlg::SetText(const CString& text)
{
    m_strText = text;
    // The control breaks lines at "\n".
    CString shown = m_strText;
    shown.Replace("\r\n", "\n");
    m_pText->ChangeValue(ToWx(shown));
    m_pText->SetInsertionPoint(0);
    FitText();
}

void CsCertificateDlg::FitText()
{
    // The lines the text takes at the control's width, each of them broken where it is wider.
    const int width = std::max(1, m_pText->GetClientSize().GetWidth() - FromDIP(8));
    const wxArrayString lines = wxSplit(m_pText->GetValue(), '\n', '\0');
    int rows = 0;
    for (const wxString& line : lines)
    {
        const int extent = line.empty() ? 0 : m_pText->GetTextExtent(line).GetWidth();
        rows += std::max(1, (extent + width - 1) / width);
    }
    const int lineHeight = m_pText->GetCharHeight();
    const int wanted = (rows + 1) * lineHeight + FromDIP(8);
    const int found = wxDisplay::GetFromWindow(GetParent() != nullptr ? GetParent() : this);
    const unsigned display = found != wxNOT_FOUND ? static_cast<unsigned>(found) : 0;
    const int screen = wxDisplay(display).GetClientArea().GetHeight();
    const int ceiling = std::max(m_pText->GetMinSize().GetHeight(), screen * 2 / 3);
    const int height = std::clamp(wanted, m_pText->GetMinSize().GetHeight(), ceiling);
    if (height != m_pText->GetSize().GetHeight())
    {
        m_pText->SetMinSize(wxSize(m_pText->GetMinSize().GetWidth(), height));
        GetSizer()->SetSizeHints(this);
        m_pText->SetMinSize(ConvertDialogToPixels(wxSize(274, 115)));
        // Placed again for its new size, and kept within the screen.
        CentreOnParent();
        const wxRect area = wxDisplay(display).GetClientArea();
        wxRect rect = GetScreenRect();
        rect.x = std::clamp(rect.x, area.x, std::max(area.x, area.GetRight() - rect.width));
        rect.y = std::clamp(rect.y, area.y, std::max(area.y, area.GetBottom() - rect.height));
        Move(rect.GetPosition());
    }
}

CString CsCertificateDlg::BuildCertificateText()
{
    if (m_pReader == nullptr)
    {
        return BuildCertificateText(-1, CsCertInfo());
    }
    // The signer of the signed document itself (for a package its main document, not the ZIP file): the certificate
    // whose key verifies the signature, with its chain checked.
    m_pReader->VerifySignature();
    const CString text = BuildCertificateText(m_pReader->GetSignatureVerdict());
    if (m_strSupplementName.IsEmpty())
    {
        return text;
    }
    // An attachment's verdict is no word on the package it came in: named as the band and the records name it.
    CString name;
    name.Format(LoadResString(ReaderText::SupplementRecords).GetString(),
                CsVisibleText::Isolated(m_strSupplementName).GetString());
    return name + "\r\n" + text;
}

CString CsCertificateDlg::BuildCertificateText(int state, const CsCertInfo& certificate)
{
    CsSignatureVerdict verdict;
    verdict.iState = state;
    verdict.signer = certificate;
    return BuildCertificateText(verdict);
}

CString CsCertificateDlg::BuildCertificateText(const CsSignatureVerdict& verdict)
{
    CString text = CsSignaturePresentation::DialogHead(verdict) + "\r\n\r\n";
    if (verdict.signer.IsLoaded())
    {
        // The certificate's names come from the document: each value ends its line, and its bidirectional controls
        // show as U+FFFD.
        text += CsVisibleText::Shown(verdict.signer.Describe(CertificateLabels()));
        text += "\r\n";
        text += TrustText(verdict.signer);
    }
    return text;
}

CString CsCertificateDlg::SignatureStateText(int state)
{
    return CsSignaturePresentation::StateText(state);
}

CsCertInfoLabels CsCertificateDlg::CertificateLabels()
{
    CsCertInfoLabels labels;
    labels.sLabelCertificateName = CsISDOCResMgr::LoadStringA(1504);
    labels.sLabelSubject = CsISDOCResMgr::LoadStringA(1507);
    labels.sLabelValid = CsISDOCResMgr::LoadStringA(1509);
    labels.sLabelIssuerName = CsISDOCResMgr::LoadStringA(1506);
    labels.sLabelIssuerDetail = CsISDOCResMgr::LoadStringA(1505);
    labels.sLabelSerialNo = CsISDOCResMgr::LoadStringA(1508);
    return labels;
}

CString CsCertificateDlg::TrustText(const CsCertInfo& certificate)
{
    CString verdict;
    switch (certificate.GetChainTrust())
    {
    case CsCertInfo::ChainTrusted:
        verdict = LoadResString(ReaderText::CertificateTrusted);
        break;
    case CsCertInfo::ChainUntrusted:
        verdict = LoadResString(ReaderText::CertificateUntrusted);
        if (const CString reason = CsSignatureTexts::ChainReasonText(certificate); !reason.IsEmpty())
        {
            verdict += " (" + reason + ")";
        }
        break;
    default:
        verdict = LoadResString(ReaderText::CertificateTrustUnchecked);
        break;
    }
    return LoadResString(ReaderText::CertificateTrust) + ": " + verdict;
}
