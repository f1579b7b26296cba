// SPDX-License-Identifier: MIT
#pragma once

struct _xmlNode;
struct _xmlSecDSigCtx;
struct _xmlSecTransformCtx;

// xmlsec's own settings for this library's signatures, derived from CsXmlDSignatureForms' table, so that the engine
// refuses by itself what the policy refuses before it runs: only the table's transforms may be read (for SignedInfo
// and for references), Manifests are ignored, a reference's URI is empty or points into the document, KeyInfo's
// RetrievalMethod is not followed, and before the engine executes a chain of transforms a check holds that chain (its
// URI, its transforms, their order and their PrefixLists, the namespaces an inclusive canonicalisation would render)
// against the table. A refused chain fails the verification: no verdict, never "changed".
namespace CsXmlDSignatureEngine
{
// The state of one verification's chain checks: which kind of reference it verifies and what has run so far. Lives
// as long as the context it was applied to.
struct Checks
{
    // The signature verified: its document's namespaces are counted when an inclusive canonicalisation runs.
    _xmlNode* pSignature = nullptr;
    // A signature over one element (the SOAP body) rather than over the whole document.
    bool bElement = false;
    int iWholeDocument = 0;
    int iSignedProperties = 0;
    int iElements = 0;
    // The most namespace declarations in scope at one element; -1 until counted.
    int iNamespaces = -1;
};

// The table's transforms enabled for SignedInfo (canonicalisations, signature methods) and for references
// (their transforms, digests); the whole of what a signing needs. False when xmlsec refused one.
bool EnableTransforms(_xmlSecDSigCtx* ctx);
// EnableTransforms, and for a verification Manifests ignored, reference URIs limited to the empty and same-document
// kinds, no RetrievalMethod followed, and the chain checks installed with checks as their state.
bool ApplyVerification(_xmlSecDSigCtx* ctx, Checks* checks);
// The same limits for a context of this library's own that reads SignedInfo's CanonicalizationMethod or
// SignatureMethod (the search for the signer's certificate): their transforms alone enabled, and the chain check.
bool ApplySignedInfo(_xmlSecTransformCtx* ctx, Checks* checks);
} // namespace CsXmlDSignatureEngine
