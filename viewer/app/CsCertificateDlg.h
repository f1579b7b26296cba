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

// The certificate dialog: checks the signature of the document on the screen again and shows, as one block of text,
// the signature's state, the fields of the signer's certificate and whether its chain leads to a trusted root. Modal,
// made on the stack by the certificate command with the reader whose verdict the document pane's band tells.
class CsCertificateDlg : public wxDialog
{
public:
    static constexpr int kTextId = 1012;

    // supplementName: the name of the package's attachment the reader holds (shown as a document), which the text
    // names first; empty for the package's own document or a plain one.
    CsCertificateDlg(CsLectorix* reader, wxWindow* parent, const CString& supplementName = CString());

    BOOL OnInitDialog();
    // Verifies the reader's document again (its signature state is updated) and builds the text of its state and
    // signer, after a line naming the attachment where the reader holds one.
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
    CString m_strSupplementName;
    wxTextCtrl* m_pText = nullptr;
    CString m_strText;
};
