// SPDX-License-Identifier: MIT
#include "viewer/app/CsCertificateDlg.h"

#include "isdoc/io/CsISDOCResMgr.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/ReaderCommandTexts.h"
#include "viewer/app/ReaderResources.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
wxString ToWx(const CString& text)
{
    return wxString::FromUTF8(text.GetString());
}
} // namespace

CsCertificateDlg::CsCertificateDlg(CsLectorix* reader, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, ToWx(LoadResString(ReaderText::CertificateTitle))), m_pReader(reader)
{
    m_pText = new wxStaticText(this, kTextId, wxString(), wxDefaultPosition, ConvertDialogToPixels(wxSize(274, 115)),
                               wxALIGN_LEFT | wxBORDER_SUNKEN | wxST_NO_AUTORESIZE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pText, 1, wxEXPAND | wxALL, FromDIP(7));
    auto* ok = new wxButton(this, wxID_OK, ToWx(LoadResString(ReaderText::ButtonOk)));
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
    m_strText = BuildCertificateText();
    // The text is plain: no mnemonics, and the control breaks lines at "\n".
    CString shown = m_strText;
    shown.Replace("\r\n", "\n");
    m_pText->SetLabelText(ToWx(shown));
    m_pText->Wrap(m_pText->GetClientSize().GetWidth());
    return TRUE;
}

CString CsCertificateDlg::BuildCertificateText()
{
    if (m_pReader == nullptr)
    {
        return BuildCertificateText(-1, CsCertInfo());
    }
    const int state = m_pReader->VerifySignature();
    // The signer of the signed document itself: for a package that is its main document, not the ZIP file.
    return BuildCertificateText(state, m_pReader->GetSignatureCertInfo());
}

CString CsCertificateDlg::BuildCertificateText(int state, const CsCertInfo& certificate)
{
    CString text = SignatureStateText(state) + "\r\n\r\n";
    if (certificate.IsLoaded())
    {
        text += certificate.Describe(CertificateLabels());
        text += "\r\n";
        text += TrustText(certificate);
    }
    return text;
}

CString CsCertificateDlg::SignatureStateText(int state)
{
    UINT id = 1521;
    switch (state)
    {
    case 0:
        id = 1518;
        break;
    case 1:
        id = 1519;
        break;
    case 2:
        id = 1516;
        break;
    case 3:
        id = 1520;
        break;
    case 4:
        id = 1517;
        break;
    default:
        break;
    }
    return CsISDOCResMgr::LoadStringA(id);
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
        if (!certificate.GetChainError().IsEmpty())
        {
            verdict += " (" + certificate.GetChainError() + ")";
        }
        break;
    default:
        verdict = LoadResString(ReaderText::CertificateTrustUnchecked);
        break;
    }
    return LoadResString(ReaderText::CertificateTrust) + ": " + verdict;
}
