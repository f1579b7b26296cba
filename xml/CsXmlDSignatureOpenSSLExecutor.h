// SPDX-License-Identifier: MIT
#pragma once

#include "xml/CsSignatureReport.h"
#include "xml/CsXmlDSignatureExecutorBase.h"

#include <vector>

struct _xmlNode;
struct _xmlSecKey;
struct _xmlSecKeyReq;
namespace CsXmlDSignatureEngine
{
struct Checks;
}

// The signature engine over xmlsec with its OpenSSL crypto engine. The engine's start-up count is shared
// by all instances; xmlsec is started when it goes from 0 to 1 and shut down when it returns to 0.
class MARKORA_API CsXmlDSignatureOpenSSLExecutor : public CsXmlDSignatureExecutorBase
{
public:
    CsXmlDSignatureOpenSSLExecutor() = default;
    // Copies share the engine but copy nothing.
    CsXmlDSignatureOpenSSLExecutor(const CsXmlDSignatureOpenSSLExecutor&) : CsXmlDSignatureExecutorBase() {}
    CsXmlDSignatureOpenSSLExecutor& operator=(const CsXmlDSignatureOpenSSLExecutor&) { return *this; }
    // Shuts the engine down when this executor still holds a start-up (never twice).
    ~CsXmlDSignatureOpenSSLExecutor() override;

    int InitializeCryptoEngine() override;
    int UninitializeCryptoEngine() override;
    int IsSupported(CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm) override;
    const _xmlSecTransformKlass* GetDigestTransformationMethod(HashAlgorithm::HashAlgorithmEnum algorithm) override;
    const _xmlSecTransformKlass* GetSignatureTransformationMethod(HashAlgorithm::HashAlgorithmEnum algorithm) override;

    static int GetEngineInitCount() { return m_iOpenSSLEngineInitCount; }

    // Verifies a signature over one element (CsXmlDSignaturePolicy::IsAcceptedElementForm) with the
    // certificate of its KeyInfo/X509Data; the element's Id attribute is registered as an ID. The engine
    // is started and ended around it.
    CsSignatureValidationResult::ValidationResult VerifyX509ElementSignature(_xmlDoc* doc, _xmlNode* signature,
                                                                             _xmlNode* element);
    // The whole report on the given whole-document signature (the document's first one when null): the policy
    // (CheckForm), then the signer found among the certificates of KeyInfo (of those whose key verifies SignatureValue
    // over the canonical SignedInfo, which is computed once and is small, the first whose chain is trusted, else the
    // first), then one verification by the engine with that key, under the engine's own limits
    // (CsXmlDSignatureEngine): the document's digest is computed once, however many certificates KeyInfo holds.
    // The engine is started and ended around it.
    CsSignatureReport VerifyX509SignatureReport(_xmlDoc* doc, _xmlNode* signature = nullptr);

    // How many signatures this process has handed to the engine (the signer's search and one verification each):
    // a form the policy refuses is never counted.
    static long GetEngineVerificationCount();

protected:
    int SignInternal(_xmlDoc* doc, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm) override;
    CsSignatureValidationResult::ValidationResult VerifyX509SignatureInternal(_xmlDoc* doc) override;
    virtual void IncrementInitializeCounter();
    virtual void DecrementInitializeCounter();
    virtual int GetInitializeCounter();
    // The policy's decision on a whole-document signature's form (CsXmlDSignaturePolicy::IsAcceptedForm). A test
    // replaces it to hand every form to the engine and show what the engine's own limits make of it.
    virtual bool CheckForm(_xmlNode* signature, CsSignatureValidationResult::Reason& code, CString& detail);

private:
    // The verification of a signature whose form is already accepted (over one element when element is set, else
    // over the whole document); fills state and signer.
    void VerifyAccepted(_xmlNode* signature, CsSignatureReport& report, bool element);
    // Runs the engine's verification with the key (taken over) under the engine's limits: -1 when it could not run
    // or its limits refused a chain of transforms, 0 when it does not verify, 1 when it does.
    int RunVerification(_xmlNode* signature, _xmlSecKey* key, CsXmlDSignatureEngine::Checks& checks);
    _xmlSecKey* FindKey(x509_st* cert, _xmlSecKeyReq* requirement, const CString& name);

    // Start-ups this instance holds, so that its destruction releases exactly those.
    int m_iHeldStartUps = 0;
    static int m_iOpenSSLEngineInitCount;
};
