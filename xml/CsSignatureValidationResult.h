// SPDX-License-Identifier: MIT
#pragma once

#include "xml/MarkoraExport.h"

// The verdict of every signature verification. The trust of the signer's certificate chain is not part of it:
// the signer's record (CsCertInfo::GetChainTrust, CsCertInfo::GetTrustReason) carries that, and
// CsSignatureReport gathers verdict, reason, signer and warnings.
class MARKORA_API CsSignatureValidationResult
{
public:
    enum ValidationResult : int
    {
        // No verdict: the file or its signature could not be processed, the engine did not start, or the
        // signature has a form this system does not verify (the reason says which).
        Error = -1,
        // The document holds no ds:Signature.
        NoSignature = 0,
        // The signature was checked and does not match the document: changed after signing, or no certificate
        // of its KeyInfo verifies it.
        Invalid = 1,
        // Valid, and the signer's certificate is within its validity period now.
        Valid = 2,
        // The embedded certificate cannot be loaded as a key.
        BadCertificate = 3,
        // Valid, but the signer's certificate is outside its validity period now (or its dates cannot be read).
        ValidCertificateExpired = 4
    };

    // Why a verdict is what it is, beyond its standard text. ReasonNone for NoSignature, for a signature that
    // was checked and does not match, and for Valid unless its key is weak. The policy's refusals come with the verdict
    // Error: the signature was not verified because of its form, which is not the same as changed content.
    enum Reason : int
    {
        ReasonNone = 0,
        // KeyInfo holds no X509Certificate (in any of its X509Data).
        ReasonNoKey = 1,
        // The signature is not a child of the document's root element (for example inside Extensions).
        ReasonNotChildOfRoot = 2,
        // An MD5 digest or signature method.
        ReasonMd5 = 3,
        // A canonicalisation, signature or digest method off the accepted list (detail: its URI).
        ReasonAlgorithm = 4,
        // A transform off the accepted list, XSLT above all (detail: its URI).
        ReasonTransform = 5,
        // A reference to a file, another element or anything but the whole document (detail: its URI).
        ReasonForeignReference = 6,
        // Not exactly one reference to the whole document.
        ReasonReferenceCount = 7,
        // No SignedInfo, or a transform after canonicalisation.
        ReasonStructure = 8,
        // The signature engine did not start.
        ReasonEngine = 9,
        // Signing only: the document already holds a signature that a further one would break (one whose
        // digest covers the rest of the document, other signatures included); nothing was signed.
        ReasonExistingSignature = 10,
        // Signing only: the signed document did not verify when read back; nothing was written.
        ReasonSignedNotVerified = 11,
        // With the verdict Valid, which stays: the signer's key is so short that it can be broken and the signature
        // forged (CsSignatureReport::WarningShortKey), so the signer is not to be trusted, whatever its chain.
        ReasonWeakKey = 12,
        // More Reference elements than CsXmlDSignaturePolicy::MAX_REFERENCES, or more than one reference to XAdES
        // signed properties: refused before any is followed.
        ReasonTooManyReferences = 13,
        // An inclusive canonicalisation over a document with more namespace declarations in scope at one element than
        // CsXmlDSignaturePolicy::MAX_INCLUSIVE_NAMESPACES: its cost would grow with their square at every element.
        ReasonTooManyNamespaces = 14,
        // KeyInfo holds more certificates than CsXmlDSignatureForms::MAX_CERTIFICATES, the most that are read: the
        // signer's may stand past them, so a key that does not verify proves nothing of the content.
        ReasonTooManyCertificates = 15,
        // The signature holds a ds:Manifest: its references are never followed, so what it lists is not verified.
        ReasonManifest = 16,
        // A reference's transforms repeat or stand in another order than signers write them (detail: the URI of the
        // first that does).
        ReasonTransformOrder = 17,
        // An exclusive canonicalisation's InclusiveNamespaces PrefixList with more entries than
        // CsXmlDSignatureForms::MAX_PREFIXES, a repeated one or one that is not a prefix, or another element beside it.
        ReasonPrefixList = 18,
        // The "all signatures" filter over a document with more ds:Signature elements than
        // CsXmlDSignatureForms::MAX_SIGNATURES.
        ReasonTooManySignatures = 19
    };
};
