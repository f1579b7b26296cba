// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "isdoc/FakturonExport.h"
#include "platform/CString.h"
#include "xml/CsSignatureReport.h"

// The texts of a signature report in the user's language (CsISDOCResMgr's table). Each is our own sentence;
// a technical detail taken from the document follows it in quotes. "" when there is nothing
// to say, so that a caller shows the state's standard text alone.
class FAKTURON_API CsSignatureTexts
{
public:
    // The policy's reason for a signature that was not verified (state -1); "" for every other report,
    // a tampered document (state 1) among them.
    static CString ReasonText(const CsSignatureReport& report);
    // For a valid signature (state 2 or 4) whose signer is not trusted: why (no trusted authority, the
    // Disallowed store, a key usage that does not allow signing, another chain fault); "" otherwise.
    static CString TrustText(const CsSignatureReport& report);
    // Why the signer's chain is untrusted, as a short phrase of our own for every reason the check gives (the
    // Disallowed store, a key usage that does not allow signing, each chain fault); "" when it is trusted or was
    // not checked. OpenSSL's English text is never quoted.
    static CString ChainReasonText(const CsCertInfo& signer);
    // "Podepsal: <subject>; vydavatel: <issuer>" of the signer; "" without one.
    static CString SignerText(const CsSignatureReport& report);
    // One text per warning: a weak algorithm named, a weak key (WeakKeyText) unless it is the reason of a valid
    // signature (ReasonWeakKey), which a caller says where it says who signed.
    static CsList<CString> WarningTexts(const CsSignatureReport& report);
    // For a weak signer's key (CsSignatureReport::WarningShortKey): its type, its length and the least safe
    // length; "" otherwise.
    static CString WeakKeyText(const CsSignatureReport& report);
    // The reason of a signing that gave 0 (CsXmlDSignature::GetLastSigningReason); "" when there is none.
    static CString SigningReasonText(CsSignatureValidationResult::Reason reason);
};
