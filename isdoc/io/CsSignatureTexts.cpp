// SPDX-License-Identifier: MIT
#include "isdoc/io/CsSignatureTexts.h"

#include "isdoc/io/CsISDOCResMgr.h"

namespace
{
// Turns the outcome of a signature check into sentences from the resource table, which
// CsISDOCResMgr loads by number. The public methods keep no state: each reads the report, signer
// or reason it is given and returns an empty text, or an empty list, when its condition does not
// hold. ReasonText and SigningReasonText share one mapping from reason to text number, TrustText
// completes its chain sentence with ChainReasonText, and WarningTexts takes the weak key sentence
// from WeakKeyText.
CString WithDetail(const CString& sentence, const CString& detail)
{
    if (detail.IsEmpty())
    {
        return sentence;
    }
    return sentence + " \"" + detail + "\"";
}

// The numbers cannot be computed from the enum: they jump from 1610 to 1616 and from 1620 to 1623,
// as trust, signer and warning texts use those between. 0 means that the reason has no sentence
// here, which is also the answer for ReasonWeakKey.
unsigned int ReasonId(CsSignatureValidationResult::Reason reason)
{
    switch (reason)
    {
    case CsSignatureValidationResult::ReasonNotChildOfRoot:
        return 1601;
    case CsSignatureValidationResult::ReasonNoKey:
        return 1602;
    case CsSignatureValidationResult::ReasonMd5:
        return 1603;
    case CsSignatureValidationResult::ReasonAlgorithm:
        return 1604;
    case CsSignatureValidationResult::ReasonTransform:
        return 1605;
    case CsSignatureValidationResult::ReasonForeignReference:
        return 1606;
    case CsSignatureValidationResult::ReasonReferenceCount:
        return 1607;
    case CsSignatureValidationResult::ReasonStructure:
        return 1608;
    case CsSignatureValidationResult::ReasonEngine:
        return 1609;
    case CsSignatureValidationResult::ReasonExistingSignature:
        return 1610;
    case CsSignatureValidationResult::ReasonSignedNotVerified:
        return 1616;
    case CsSignatureValidationResult::ReasonTooManyReferences:
        return 1617;
    case CsSignatureValidationResult::ReasonTooManyNamespaces:
        return 1618;
    case CsSignatureValidationResult::ReasonTooManyCertificates:
        return 1619;
    case CsSignatureValidationResult::ReasonManifest:
        return 1620;
    case CsSignatureValidationResult::ReasonTransformOrder:
        return 1623;
    case CsSignatureValidationResult::ReasonPrefixList:
        return 1624;
    case CsSignatureValidationResult::ReasonTooManySignatures:
        return 1625;
    default:
        return 0;
    }
}
} // namespace

CString CsSignatureTexts::ReasonText(const CsSignatureReport& report)
{
    if (report.GetState() != CsSignatureValidationResult::Error)
    {
        return CString();
    }
    const unsigned int id = ReasonId(report.GetReason());
    // A reason without a sentence gives an empty text even when the report holds a detail, so a
    // quoted detail does not appear alone.
    return id != 0 ? WithDetail(CsISDOCResMgr::LoadStringA(id), report.GetReasonDetail()) : CString();
}

CString CsSignatureTexts::TrustText(const CsSignatureReport& report)
{
    const CsCertInfo& signer = report.GetSigner();
    // All three conditions are needed: a signature that is not valid, a signer that was not loaded
    // and a trusted chain each leave nothing to explain.
    if (!report.IsSignatureValid() || !signer.IsLoaded() || signer.IsChainTrusted())
    {
        return CString();
    }
    switch (signer.GetTrustReason())
    {
    case CsCertInfo::TrustReasonDisallowed:
        return CsISDOCResMgr::LoadStringA(1612);
    case CsCertInfo::TrustReasonKeyUsage:
        return CsISDOCResMgr::LoadStringA(1613);
    case CsCertInfo::TrustReasonChainInvalid:
        // The sentence is put together from its opening, the phrase for the fault and a full stop
        // added here.
        return CsISDOCResMgr::LoadStringA(1614) + " " + ChainReasonText(signer) + ".";
    default:
        return CsISDOCResMgr::LoadStringA(1611);
    }
}

CString CsSignatureTexts::ChainReasonText(const CsCertInfo& signer)
{
    if (signer.GetChainTrust() != CsCertInfo::ChainUntrusted)
    {
        return CString();
    }
    // The two reasons outside the fault table are answered first; what remains is looked up by its
    // chain fault.
    if (signer.GetTrustReason() == CsCertInfo::TrustReasonDisallowed)
    {
        return CsISDOCResMgr::LoadStringA(1652);
    }
    if (signer.GetTrustReason() == CsCertInfo::TrustReasonKeyUsage)
    {
        return CsISDOCResMgr::LoadStringA(1653);
    }
    // The faults in the order of CsCertInfo::ChainFault, from ChainFaultSelfSigned.
    static constexpr unsigned int FaultTexts[] = {1640, 1641, 1642, 1643, 1644, 1645,
                                                  1646, 1647, 1648, 1649, 1650, 1651};
    const int fault = signer.GetChainFault();
    // The range test keeps the index inside the table as long as the enum's span matches its
    // twelve entries, so a fault added to the span needs a text at the same position. The first
    // fault has index 0 and gives 1640; a value outside the span gives 1654.
    const bool known = fault >= CsCertInfo::ChainFaultSelfSigned && fault <= CsCertInfo::ChainFaultExtension;
    return CsISDOCResMgr::LoadStringA(known ? FaultTexts[fault - CsCertInfo::ChainFaultSelfSigned] : 1654);
}

CString CsSignatureTexts::SignerText(const CsSignatureReport& report)
{
    const CsCertInfo& signer = report.GetSigner();
    if (!signer.IsLoaded())
    {
        return CString();
    }
    CString text;
    // The resource text is itself the format, so each translation must keep two string
    // placeholders, the subject first and the issuer second.
    text.Format(CsISDOCResMgr::LoadStringA(1615).GetString(), signer.GetIssuedFor().GetString(),
                signer.GetIssuer().GetString());
    return text;
}

CsList<CString> CsSignatureTexts::WarningTexts(const CsSignatureReport& report)
{
    CsList<CString> texts;
    CString text;
    // Both SHA-1 warnings use text 1621 and differ in the method name put into it, so a report
    // with both gives two entries, the signature's before the digest's.
    if (report.HasWarning(CsSignatureReport::WarningSha1Signature))
    {
        text.Format(CsISDOCResMgr::LoadStringA(1621).GetString(), report.GetSignatureMethodName().GetString());
        texts.Add(text);
    }
    if (report.HasWarning(CsSignatureReport::WarningSha1Digest))
    {
        text.Format(CsISDOCResMgr::LoadStringA(1621).GetString(), report.GetDigestMethodName().GetString());
        texts.Add(text);
    }
    if (report.HasWarning(CsSignatureReport::WarningShortKey) &&
        report.GetReason() != CsSignatureValidationResult::ReasonWeakKey)
    {
        texts.Add(WeakKeyText(report));
    }
    return texts;
}

CString CsSignatureTexts::WeakKeyText(const CsSignatureReport& report)
{
    if (!report.HasWarning(CsSignatureReport::WarningShortKey))
    {
        return CString();
    }
    CString text;
    // The format takes the key type, the length and the minimum in this order; the cast gives the
    // length the plain int that its placeholder reads.
    text.Format(CsISDOCResMgr::LoadStringA(1622).GetString(), report.GetSignerKeyType().GetString(),
                static_cast<int>(report.GetSigner().GetPublicKeyLength()), report.GetSignerKeyMinimum());
    return text;
}

// Works from the bare reason, without a report, so no quoted detail can follow the sentence.
CString CsSignatureTexts::SigningReasonText(CsSignatureValidationResult::Reason reason)
{
    const unsigned int id = ReasonId(reason);
    return id != 0 ? CsISDOCResMgr::LoadStringA(id) : CString();
}
