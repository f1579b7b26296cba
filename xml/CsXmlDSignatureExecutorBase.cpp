// SPDX-License-Identifier: MIT
#include "xml/CsXmlDSignatureExecutorBase.h"

#include "xml/CsXmlDSignature.h"

// Signing and verification each run between a start and an end of the crypto engine, with the real
// work left to the derived executor.
int CsXmlDSignatureExecutorBase::Sign(_xmlDoc* doc, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm)
{
    if (!cert.IsLoaded())
    {
        return 0;
    }
    if (!InitializeCryptoEngine())
    {
        return 0;
    }
    if (!IsSupported(cert, algorithm))
    {
        // The OpenSSL executor counts starts, so this exit must give its own back.
        UninitializeCryptoEngine();
        return 0;
    }
    const int result = SignInternal(doc, cert, algorithm);
    UninitializeCryptoEngine();
    return result;
}

CsSignatureValidationResult::ValidationResult CsXmlDSignatureExecutorBase::VerifyX509Signature(_xmlDoc* doc)
{
    if (!InitializeCryptoEngine())
    {
        // A failed start holds nothing, so no end is owed.
        return CsSignatureValidationResult::Error;
    }
    const CsSignatureValidationResult::ValidationResult result = VerifyX509SignatureInternal(doc);
    UninitializeCryptoEngine();
    return result;
}

CsCertInfo CsXmlDSignatureExecutorBase::GetX509CertInfo(_xmlDoc* doc)
{
    // The signer comes out of a whole verification report, not a lookup of its own.
    return CsXmlDSignature::VerifyX509SignatureReport(doc).GetSigner();
}
