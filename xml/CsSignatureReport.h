// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCertInfo.h"
#include "platform/CString.h"
#include "xml/CsSignatureValidationResult.h"
#include "xml/MarkoraExport.h"

// Everything one verification found out about a document's signature: the verdict, the policy's reason, the
// signer (the certificate of KeyInfo whose key verifies SignatureValue, with its chain checked) and warnings
// about weak algorithms that do not change the verdict. A value type, copied between the libraries.
// Texts in the user's language are made from it by CsSignatureTexts (document library).
class MARKORA_API CsSignatureReport
{
public:
    // Bits of m_iWarnings.
    enum Warning : int
    {
        WarningNone = 0,
        // The SignatureMethod is RSA-SHA1 (or another SHA-1 signature method).
        WarningSha1Signature = 1,
        // A DigestMethod of a reference is SHA-1.
        WarningSha1Digest = 2,
        // The signer's key is shorter than its type needs to be relied on (GetSignerKeyMinimum): RSA and DSA below
        // 2048 bits, EC below 256 (m_Signer.lPublicKeyLength). A valid signature's reason is then ReasonWeakKey.
        WarningShortKey = 4
    };

    CsSignatureValidationResult::ValidationResult GetState() const { return m_eState; }
    CsSignatureValidationResult::Reason GetReason() const { return m_eReason; }
    // A technical detail of the reason: the refused algorithm's or transform's URI or the reference's URI, at
    // most 200 characters, control characters replaced by blanks; often empty. Not translated.
    CString GetReasonDetail() const { return m_strReasonDetail; }
    // The signer's record with its chain checked (CsCertInfo::GetChainTrust, GetTrustReason); not loaded when the
    // signature has no usable certificate. Only for Invalid it may be the first certificate found instead.
    const CsCertInfo& GetSigner() const { return m_Signer; }
    bool IsSignatureValid() const
    {
        return m_eState == CsSignatureValidationResult::Valid ||
               m_eState == CsSignatureValidationResult::ValidCertificateExpired;
    }
    // True for a valid signature (state 2 or 4) whose signer's chain leads to a trusted root and passes every
    // trust rule (not disallowed, key usage allows signing), made with a key that is not weak.
    bool IsSignerTrusted() const
    {
        return IsSignatureValid() && m_Signer.IsChainTrusted() && !HasWarning(WarningShortKey);
    }
    int GetWarnings() const { return m_iWarnings; }
    bool HasWarning(Warning warning) const { return (m_iWarnings & warning) != 0; }
    // The URIs of the SignatureMethod and of the whole-document reference's DigestMethod, as written.
    CString GetSignatureMethod() const { return m_strSignatureMethod; }
    CString GetDigestMethod() const { return m_strDigestMethod; }
    // Short names of the weak algorithms the warnings are about ("RSA-SHA1", "SHA-1"), for the warning texts.
    CString GetSignatureMethodName() const;
    CString GetDigestMethodName() const;
    // The type of the signer's key ("RSA", "DSA", "EC", or OpenSSL's short name of another type); empty without a
    // signer record.
    CString GetSignerKeyType() const { return m_strSignerKeyType; }
    // The least length in bits a key of the signer's type needs to be relied on: 2048 for RSA and DSA (NIST
    // SP 800-57 Part 1, 112 bits of security), 256 for EC; 0 for a type without such a bound.
    int GetSignerKeyMinimum() const;

    CsSignatureValidationResult::ValidationResult m_eState = CsSignatureValidationResult::Error;
    CsSignatureValidationResult::Reason m_eReason = CsSignatureValidationResult::ReasonNone;
    CString m_strReasonDetail;
    CsCertInfo m_Signer;
    int m_iWarnings = WarningNone;
    CString m_strSignatureMethod;
    CString m_strDigestMethod;
    CString m_strSignerKeyType;
};
