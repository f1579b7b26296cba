// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCertInfo.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <wx/dialog.h>

class CsLectorix;
struct CsSignatureVerdict;
class wxInitDialogEvent;
class wxTextCtrl;

// The certificate dialog: checks the signature of the open document again and shows, as one block of text, the
// signature's state, the fields of the signer's certificate and whether its chain leads to a trusted root. Modal,
// made on the stack by the certificate command.
class CsCertificateDlg : public wxDialog
{
public:
    static constexpr int kTextId = 1012;

    CsCertificateDlg(CsLectorix* reader, wxWindow* parent);

    BOOL OnInitDialog();
    // Verifies the reader's document again (its signature state is updated) and builds the text of its state and
    // signer.
    CString BuildCertificateText();
    // The text of a state and a signer's record: the state's text (for a valid signature by an untrusted signer,
    // the warning and the folder of trusted authorities) and a blank line, then, when the record is loaded, its ten
    // described fields and the trust line. Lines are separated by CR LF.
    static CString BuildCertificateText(int state, const CsCertInfo& certificate);
    // The same of a whole verdict: its reasons and warnings join the first lines.
    static CString BuildCertificateText(const CsSignatureVerdict& verdict);
    // The document library's text of a signature state (CsSignatureValidationResult values).
    static CString SignatureStateText(int state);
    // The certificate captions in the current language.
    static CsCertInfoLabels CertificateLabels();
    // "Důvěryhodnost: " and the result of the chain check the record carries.
    static CString TrustText(const CsCertInfo& certificate);

    // Shows the text; the dialog grows with it up to two thirds of the screen's height, beyond that it scrolls.
    void SetText(const CString& text);

    wxTextCtrl* GetTextControl() const { return m_pText; }
    const CString& GetText() const { return m_strText; }

private:
    void OnInitDialogEvent(wxInitDialogEvent& event);
    void FitText();

    CsLectorix* m_pReader;
    wxTextCtrl* m_pText = nullptr;
    CString m_strText;
};
