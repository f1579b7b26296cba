// SPDX-License-Identifier: MIT
#pragma once

#include "xml/MarkoraExport.h"

// The verdict of every signature verification. The trust of the signer's certificate chain is not part of it:
// the signer's record (CsCertInfo::GetChainTrust) carries that.
class MARKORA_API CsSignatureValidationResult
{
public:
    enum ValidationResult : int
    {
        // No verdict: the file or its signature could not be processed (or the engine did not start).
        Error = -1,
        // The document holds no ds:Signature.
        NoSignature = 0,
        // The signature was checked and is invalid, or its form is one this system does not accept.
        Invalid = 1,
        // Valid, and the signer's certificate is within its validity period now.
        Valid = 2,
        // The embedded certificate cannot be loaded as a key.
        BadCertificate = 3,
        // Valid, but the signer's certificate is outside its validity period now (or its dates cannot be read).
        ValidCertificateExpired = 4
    };
};
