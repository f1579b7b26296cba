// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCertInfo.h"
#include "common/HashAlgorithm.h"
#include "xml/CsSignatureValidationResult.h"
#include "xml/MarkoraExport.h"

struct _xmlDoc;
struct _xmlSecTransformKlass;

// The signature engine behind CsXmlDSignature: starts and ends the crypto engine, signs a document that
// holds its template, verifies the first ds:Signature of a document.
class MARKORA_API CsXmlDSignatureExecutorBase
{
public:
    // 0 unless the record is loaded, the engine starts and the certificate and algorithm are supported.
    int Sign(_xmlDoc* doc, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm);
    // Error when the engine does not start.
    CsSignatureValidationResult::ValidationResult VerifyX509Signature(_xmlDoc* doc);

protected:
    virtual int SignInternal(_xmlDoc* doc, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm) = 0;
    virtual CsSignatureValidationResult::ValidationResult VerifyX509SignatureInternal(_xmlDoc* doc) = 0;
    // The record of the certificate embedded in the first ds:Signature's KeyInfo/X509Data, with its chain
    // checked (the other certificates of that X509Data serve as intermediates); cleared when there is none.
    virtual CsCertInfo GetX509CertInfo(_xmlDoc* doc);

public:
    virtual ~CsXmlDSignatureExecutorBase() = default;
    // 1 when the engine is started (or was already).
    virtual int InitializeCryptoEngine() = 0;
    virtual int UninitializeCryptoEngine() = 0;
    virtual int IsSupported(CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm) = 0;
    // Null for an algorithm that is not signed with (MD5).
    virtual const _xmlSecTransformKlass* GetDigestTransformationMethod(HashAlgorithm::HashAlgorithmEnum algorithm) = 0;
    virtual const _xmlSecTransformKlass* GetSignatureTransformationMethod(
        HashAlgorithm::HashAlgorithmEnum algorithm) = 0;

    friend class CsXmlDSignature;
};
