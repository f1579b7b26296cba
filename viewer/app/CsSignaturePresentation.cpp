// SPDX-License-Identifier: MIT
#include "viewer/app/CsSignaturePresentation.h"

#include "common/CsCertStore.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsSignatureTexts.h"
#include "platform/StringTable.h"
#include "viewer/app/CsDocumentTreeFiller.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderResources.h"
#include "xml/CsSignatureReport.h"

#include <iterator>

namespace
{
// The placeholders must agree in number and order with the calls that fill them:
// SignatureUntrustedSigner takes the reason, the signer's name and the issuer in StatusRecord, and
// TrustedRootFolderHint takes the folder in DialogHead.
const StringTableEntry CzechTable[] = {
    {ReaderText::SignatureUntrusted,
     "Podpis dokumentu je neporušený, ale certifikát podepisujícího nevede k důvěryhodné certifikační autoritě."},
    {ReaderText::SignatureUntrustedSigner,
     "Elektronický podpis je neporušený, ale certifikátu podepisujícího nelze důvěřovat. %s Podepsal: %s; vydavatel "
     "certifikátu: %s"},
    {ReaderText::SignerUnknown, "neznámý"},
    {ReaderText::TrustedRootFolderHint,
     "Certifikační autoritě začnete důvěřovat, když její certifikát (PEM nebo DER) uložíte do složky %s."},
    {ReaderText::SignatureWeakKey,
     "Podpis dokumentu je neporušený, ale klíč podepisujícího je příliš slabý na to, aby mu bylo možné důvěřovat."},
};

// Not used by name anywhere below: it exists for its constructor, which receives the table while
// the program's static objects are initialised.
const StringTableRegistrar CzechTableRegistrar(CzechTable, std::size(CzechTable));

// A name from the document's certificate, isolated in our sentence; or that it is not known.
CString OrUnknown(const CString& text)
{
    return text.IsEmpty() ? LoadResString(ReaderText::SignerUnknown) : CsVisibleText::Isolated(text);
}

// Why the chain does not make the signer trusted; without a reason from the check, that no trusted authority vouches
// for it.
CString ChainReason(const CsSignatureVerdict& verdict)
{
    // DialogHead compares this result with the same text 1611 to see whether there is a specific
    // reason, so the number has to be the same in both places.
    return verdict.strTrust.IsEmpty() ? CsISDOCResMgr::LoadStringA(1611) : verdict.strTrust;
}

// A valid signature whose signer would be trusted by its chain but for its weak key.
bool IsOnlyTheKeyWeak(const CsSignatureVerdict& verdict)
{
    // The order matters: the chain is asked about only when a signer's certificate is loaded, and
    // a verdict without one is never put down to the key alone.
    return verdict.iState == 2 && verdict.bWeakKey && verdict.signer.IsLoaded() && verdict.signer.IsChainTrusted();
}

// Why an untrusted signer is not trusted: its chain, its weak key, or both.
CString TrustReason(const CsSignatureVerdict& verdict)
{
    if (IsOnlyTheKeyWeak(verdict))
    {
        return verdict.strWeakKey;
    }
    // When the key is weak and the chain fails as well, both reasons are given, the chain's first.
    return verdict.bWeakKey ? ChainReason(verdict) + " " + verdict.strWeakKey : ChainReason(verdict);
}

// The state's standard text with the policy's reason beside it.
CString StateWithReason(const CsSignatureVerdict& verdict, const char* separator)
{
    // The caller picks the separator: a space keeps a status record on one line, while the dialog
    // head puts the reason on a line of its own.
    const CString text = CsSignaturePresentation::StateText(verdict.iState);
    return verdict.strReason.IsEmpty() ? text : text + separator + verdict.strReason;
}
} // namespace

// Collects the state, the signer and the ready-made texts in one go, so the functions below need
// only the verdict and never go back to the report.
CsSignatureVerdict CsSignatureVerdict::FromReport(const CsSignatureReport& report)
{
    CsSignatureVerdict verdict;
    verdict.iState = report.GetState();
    verdict.signer = report.GetSigner();
    verdict.strReason = CsSignatureTexts::ReasonText(report);
    verdict.strTrust = CsSignatureTexts::TrustText(report);
    verdict.lstWarnings = CsSignatureTexts::WarningTexts(report);
    // Set only when the weak key is the reason the report itself gives. The text below is filled
    // under the same condition, so the flag can be tested instead of the text.
    verdict.bWeakKey = report.GetReason() == CsSignatureValidationResult::ReasonWeakKey;
    verdict.strWeakKey = verdict.bWeakKey ? CsSignatureTexts::WeakKeyText(report) : CString();
    return verdict;
}

namespace CsSignaturePresentation
{
// Green needs both a trusted valid signature and valid equal to 1. State 2 with a trusted signer
// but valid 0 gives orange, as does state 0 whatever valid is; states 1, 3 and 4 give red.
Band BandOf(const CsSignatureVerdict& verdict, int valid)
{
    if (verdict.iState == 2)
    {
        return verdict.IsTrustedValid() && valid == 1 ? BandGreen : BandOrange;
    }
    return verdict.iState == 0 ? BandOrange : BandRed;
}

CString BandText(const CsSignatureVerdict& verdict)
{
    switch (verdict.iState)
    {
    case 2:
        // Asked before the trust test, so that a signer whose chain is in order is told about the
        // weak key and not about a certification authority.
        if (IsOnlyTheKeyWeak(verdict))
        {
            return LoadResString(ReaderText::SignatureWeakKey);
        }
        return LoadResString(verdict.IsTrustedValid() ? ReaderText::SignatureOk : ReaderText::SignatureUntrusted);
    case 0:
        return LoadResString(ReaderText::SignatureUnchecked);
    default:
        return LoadResString(ReaderText::SignatureInvalid);
    }
}

CsStatusRecord StatusRecord(const CsSignatureVerdict& verdict)
{
    // States without a case of their own, 0 among them, become error records with the policy's
    // reason appended. Only state 2 and state 4 give anything milder.
    switch (verdict.iState)
    {
    case 2:
        if (verdict.IsTrustedValid())
        {
            return CsStatusRecord(CsStatusRecord::Info, StateText(2));
        }
        {
            CString text;
            text.Format(LoadResString(ReaderText::SignatureUntrustedSigner).GetString(),
                        TrustReason(verdict).GetString(), OrUnknown(verdict.signer.GetIssuedFor()).GetString(),
                        OrUnknown(verdict.signer.GetIssuer()).GetString());
            return CsStatusRecord(CsStatusRecord::Warning, text);
        }
    case 4:
        return CsStatusRecord(CsStatusRecord::Warning, StateText(4));
    default:
        return CsStatusRecord(CsStatusRecord::Error, StateWithReason(verdict, " "));
    }
}

// The verdict's own record comes first and the warnings follow in their order, so the result holds
// at least one record.
CsStatusRecords StatusRecords(const CsSignatureVerdict& verdict)
{
    CsStatusRecords records;
    records.Add(StatusRecord(verdict));
    for (int i = 0; i < verdict.lstWarnings.GetCount(); ++i)
    {
        records.Add(CsStatusRecord(CsStatusRecord::Warning, verdict.lstWarnings.GetAt(i)));
    }
    return records;
}

int TreeImage(const CsSignatureVerdict& verdict)
{
    // RootImage receives only the state number and so cannot tell a trusted signer from an
    // untrusted one; the untrusted valid signature has to be picked out before it.
    return verdict.IsUntrustedValid() ? CsDocumentTreeImage::SignatureWarning
                                      : CsDocumentTreeFiller::RootImage(verdict.iState);
}

CString DialogHead(const CsSignatureVerdict& verdict)
{
    CString head;
    if (IsOnlyTheKeyWeak(verdict))
    {
        // A trusted authority vouches for the signer already: the folder of authorities does not help.
        head = LoadResString(ReaderText::SignatureWeakKey) + "\r\n" + verdict.strWeakKey;
    }
    else if (verdict.IsUntrustedValid())
    {
        CString hint;
        hint.Format(LoadResString(ReaderText::TrustedRootFolderHint).GetString(), TrustedRootFolder().GetString());
        // The opening line says already that no trusted authority vouches for the signer; another reason follows.
        head = LoadResString(ReaderText::SignatureUntrusted) + "\r\n";
        // With no reason from the check, ChainReason returns text 1611, the two are equal and
        // nothing is added. When they differ, strTrust cannot be empty, so it is appended
        // directly.
        if (ChainReason(verdict) != CsISDOCResMgr::LoadStringA(1611))
        {
            head += verdict.strTrust + "\r\n";
        }
        // A weak key gets here only when the chain is not trusted either; the hint about the
        // folder still follows, as it concerns the chain.
        if (verdict.bWeakKey)
        {
            head += verdict.strWeakKey + "\r\n";
        }
        head += hint;
    }
    else
    {
        head = StateWithReason(verdict, "\r\n");
    }
    // Warnings are added in every state. None of the branches above ends its text with a line
    // break, so each warning brings its own in front.
    for (int i = 0; i < verdict.lstWarnings.GetCount(); ++i)
    {
        head += "\r\n" + verdict.lstWarnings.GetAt(i);
    }
    return head;
}

CString StateText(int state)
{
    // The text for any state outside 0 to 4. The numbers do not run parallel to the states (0
    // gives 1518, 2 gives 1516), so they cannot be computed by an offset.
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

// DialogHead puts this path into its hint, so the folder named to the user is the one the
// certificate store reports for its trusted roots.
CString TrustedRootFolder()
{
    return CsCertStore::GetFolder(CsCertStore::storeRoot);
}
} // namespace CsSignaturePresentation
