// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCertInfo.h"
#include "common/HashAlgorithm.h"
#include "platform/CString.h"
#include "xml/CsSignatureReport.h"
#include "xml/CsSignatureValidationResult.h"
#include "xml/MarkoraExport.h"

struct _xmlDoc;
struct _xmlNode;
class CsXmlDSignatureExecutorBase;
class CsXmlDoc;

// Enveloped XML signatures (W3C XML Signature Syntax and Processing 1.1) with X.509 certificates, over
// xmlsec and its OpenSSL engine. Static operations only; the signature engine is started for each call, and
// the first signing with a certificate that has a private key keeps a shared executor until the XML layer's
// last user goes (Uninitialize).
//
// Verification accepts only the forms the ISDOC signers make (CsXmlDSignaturePolicy::IsAcceptedForm): a
// ds:Signature child of the root with one Reference to the whole document whose transforms are the
// enveloped-signature transform, an ISDOC XPath filter and a canonicalisation (XAdES signed-properties references
// aside); anything else is not verified (Error, with the reason) before anything is dereferenced, and the engine's
// own settings refuse the same. MD5 is never accepted. The ISDOC XPath filters are evaluated in one pass over the
// document.
// The signer's certificate chain is checked against the trusted roots and recorded in the signer's record
// (GetX509CertInfo), apart from the verdict.
class MARKORA_API CsXmlDSignature
{
    friend class CsXmlDoc;
    friend class CsXmlDSignatureExecutorBase;

public:
    // The signature template a signing builds: the enveloped form with exclusive canonicalisation, or the form
    // the ISDOC standard recommends (enveloped-signature and XPath not(ancestor-or-self::dsig:Signature)
    // transforms, Canonical XML 1.0), which leaves other signatures of the document out of the digest.
    enum TemplateForm
    {
        FormExclusiveC14N = 0,
        FormIsdocXPath = 1
    };

    CsXmlDSignature() = delete;

    // Sign in place; 1 on success, 0 on any failure (the file or text is then unchanged). A document that holds
    // a signature a further one would break (one without the ISDOC filter that leaves other signatures out)
    // is refused; the signed document is read back and verified before it is written or returned.
    // GetLastSigningReason tells why the last signing of this thread gave 0 (ReasonNone otherwise).
    static int SignXmlFileX509(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert, const CString& path);
    static int SignXmlMemoryX509(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert, CString& xml);
    static int SignXmlMemoryX509(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert, CString& xml,
                                 TemplateForm form);
    static CsSignatureValidationResult::Reason GetLastSigningReason();
    static CsSignatureValidationResult::ValidationResult VerifyXmlFileX509Signature(const CString& path);
    static CsSignatureValidationResult::ValidationResult VerifyXmlMemoryX509Signature(const CString& xml);
    // The whole report (verdict, reason, signer, warnings) of the first signature; the verdict is the one the
    // two operations above give.
    static CsSignatureReport VerifyXmlFileX509SignatureReport(const CString& path);
    static CsSignatureReport VerifyXmlMemoryX509SignatureReport(const CString& xml);
    // The first ds:Signature of the text verified as a signature over one element, as a SOAP message signs
    // its body from its security header: the document's only element of that name and namespace, referenced
    // by its Id attribute (unique in the document), canonicalisation as the reference's only transform, the
    // certificate taken from the signature's KeyInfo/X509Data. Whole-document signatures are not accepted
    // here, nor element signatures by the operations above.
    static CsSignatureValidationResult::ValidationResult VerifyXmlMemoryX509ElementSignature(
        const CString& xml, const CString& elementNamespace, const CString& elementName);
    // The signer's record (the certificate whose key verifies the first signature; without one, the end of the
    // chain KeyInfo's certificates form), with its chain check done (CsCertInfo::GetChainTrust); a cleared
    // record when the document has no embedded certificate.
    static CsCertInfo GetX509FileSignatureCert(const CString& path);
    static CsCertInfo GetX509MemorySignatureCert(const CString& xml);
    // Ends the engine and deletes the shared executor; called by the XML layer when its last user goes.
    static void Uninitialize();

private:
    static int SignDocumentX509(_xmlDoc* doc, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm);
    static int SignDocumentX509(_xmlDoc* doc, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm,
                                TemplateForm form);
    static CsSignatureValidationResult::ValidationResult VerifyX509Signature(_xmlDoc* doc);
    static CsSignatureReport VerifyX509SignatureReport(_xmlDoc* doc);
    static CsCertInfo GetX509CertInfo(_xmlDoc* doc);
    // The signed document as it will be written, read back: its first signature and the last one (just made)
    // must verify.
    static bool VerifyWritten(_xmlDoc* doc);
    static CsXmlDSignatureExecutorBase* GetBestFitExecutor(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert);
    static _xmlNode* CreateSignatureTemplateNode(_xmlDoc* doc, HashAlgorithm::HashAlgorithmEnum algorithm,
                                                 CsXmlDSignatureExecutorBase* executor, CString uri);
    static int AddSignatureNode(_xmlDoc* doc, HashAlgorithm::HashAlgorithmEnum algorithm,
                                CsXmlDSignatureExecutorBase* executor, TemplateForm form);
    static int CreateSignatureTemplate(_xmlDoc* doc, HashAlgorithm::HashAlgorithmEnum algorithm,
                                       CsXmlDSignatureExecutorBase* executor, TemplateForm form);
    static CsXmlDSignatureExecutorBase* GetLastExecutor();

    // Never filled: the engine of the Windows cryptography interfaces has no meaning on this platform.
    static CsXmlDSignatureExecutorBase* m_pExecutorMSCNG;
    static CsXmlDSignatureExecutorBase* m_pExecutorOpenSSL;
};
