// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCertInfo.h"
#include "common/CsList.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "viewer/app/CsStatusRecord.h"

class CsSignatureReport;

// What the last signature check of the open document found: the library's state (values of
// CsSignatureValidationResult), the signer's certificate with the result of its chain check (which the state does
// not include), and the document library's texts of the report in the user's language.
struct CsSignatureVerdict
{
    int iState = -1;
    // The signer's record (loaded only when the check found one); its chain trust is ChainNotChecked otherwise.
    CsCertInfo signer;
    // Why a signature was not verified (state -1); empty otherwise, a changed document among them.
    CString strReason;
    // Why the signer of a valid signature is not trusted; empty otherwise.
    CString strTrust;
    // Weak algorithms and short keys, one text each; they change no verdict.
    CsList<CString> lstWarnings;
    // A valid signature made with a key that can be broken (the report's ReasonWeakKey): its signer is not
    // trusted, whatever its chain; strWeakKey names the key and its length, and is not among the warnings.
    bool bWeakKey = false;
    CString strWeakKey;

    // The verdict of a report, with its texts in the current language.
    static CsSignatureVerdict FromReport(const CsSignatureReport& report);

    // A valid signature (state 2) whose signer's chain leads to a trusted root, made with a key that is not weak.
    // Anything short of a checked, trusted chain is not trusted.
    bool IsTrustedValid() const { return iState == 2 && signer.IsLoaded() && signer.IsChainTrusted() && !bWeakKey; }
    // A valid signature whose signer nobody vouches for: anyone can make one in any name.
    bool IsUntrustedValid() const { return iState == 2 && !IsTrustedValid(); }
};

// How the viewer presents a signature verdict: the colour and second line of the header band, the status records,
// the document tree's root image and the opening lines of the certificate dialog. Kept apart from the windows so
// that every place shows the same judgement.
namespace CsSignaturePresentation
{
enum Band
{
    BandGreen,  // valid, trusted signer and a document without rule errors
    BandOrange, // a warning: no signature, rule errors, or a valid signature by an untrusted signer or weak key
    BandRed,    // the signature is not valid, or its certificate is outside its validity
};

// The band of a verdict and the business validation's flag (1 no rule failed).
Band BandOf(const CsSignatureVerdict& verdict, int valid);
// The band's second line.
CString BandText(const CsSignatureVerdict& verdict);
// The status line of the check: its type and text (the document library's text of the state with the policy's
// reason beside it, or the warning of an untrusted signer with why and naming its subject and issuer).
CsStatusRecord StatusRecord(const CsSignatureVerdict& verdict);
// The status line, then one warning record per weak algorithm or short key.
CsStatusRecords StatusRecords(const CsSignatureVerdict& verdict);
// The document tree's root image (CsDocumentTreeImage).
int TreeImage(const CsSignatureVerdict& verdict);
// The first lines of the certificate dialog, without a line break at their end: the state's text and the policy's
// reason, or for an untrusted signer the warning, why and where trusted authorities are placed; then the warnings.
// Lines are separated by CR LF.
CString DialogHead(const CsSignatureVerdict& verdict);
// The document library's text of a signature state.
CString StateText(int state);
// The folder whose certificates the program trusts as roots (beside the system's).
CString TrustedRootFolder();
} // namespace CsSignaturePresentation
