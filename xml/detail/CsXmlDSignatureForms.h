// SPDX-License-Identifier: MIT
#pragma once

#include "xml/CsSignatureValidationResult.h"

#include <span>
#include <string>

struct _xmlNode;
struct _xmlSecTransformKlass;

// The forms of XML signature (W3C XML Signature 1.1) that the ISDOC signers make, as one table. The policy holds a
// signature's tree against it before the engine runs (CsXmlDSignaturePolicy), and the engine's settings are derived
// from it (CsXmlDSignatureEngine): the transforms xmlsec may read, and the check xmlsec runs on each chain of
// transforms before it executes one, which applies the rules below to what the engine is about to do. The two
// cannot disagree, and a form outside the table costs milliseconds either way.
//
// The forms read: the standard's signed sample and the ISDOC 5.1 signatures (one Reference to the whole document,
// enveloped-signature, then the ISDOC XPath filter or nothing, C14N 1.0 on SignedInfo), this library's two signing
// forms (enveloped-signature then exclusive canonicalisation; enveloped-signature then the filter), XAdES signatures
// (one more Reference, typed SignedProperties, to an element of the signature by its Id, canonicalised) and the SOAP
// body signed from its security header (one Reference to the body by its Id, canonicalised).
namespace CsXmlDSignatureForms
{
// Where an algorithm may stand (bits).
enum Use : unsigned
{
    UseCanonicalization = 1, // SignedInfo's CanonicalizationMethod
    UseTransform = 2,        // a Transform of a Reference
    UseDigest = 4,           // a Reference's DigestMethod
    UseSignatureMethod = 8   // SignedInfo's SignatureMethod
};

// The transforms of a reference come in this order, each at most once, as every signer writes them: the signature
// taken out, other signatures left out, then the node set turned into bytes.
enum Step : int
{
    StepNone = -1,
    StepEnveloped = 0,
    StepFilter = 1,
    StepCanonical = 2
};

struct Algorithm
{
    const char* szUri;
    unsigned uUses;
    Step eStep;
    // xmlsec's transform for it (for the filter, the one this library puts in xmlsec's list).
    const _xmlSecTransformKlass* (*pfnKlass)();
};

// What a Reference points at, which decides the steps its transforms may take.
enum ReferenceKind
{
    KindWholeDocument,    // no URI, or URI="": enveloped-signature, the ISDOC filter, canonicalisation
    KindSignedProperties, // "#" and the Id of the signature's XAdES SignedProperties: canonicalisation
    KindElement           // "#" and the Id of the SOAP body: canonicalisation
};

// The exclusive canonicalisation's InclusiveNamespaces PrefixList names the namespaces a signer wants rendered from
// above the signed subtree. An ISDOC document declares one to six namespaces in all, so a list of every one of them
// and #default has seven entries. libxml2 looks each listed prefix up at every element, through its ancestors and its
// stack of rendered declarations, so the list's length multiplies the work at every element: 10,000 entries made a
// 10,000-line invoice take 44 s. Eight is room for every namespace of an ISDOC document and no more.
constexpr int MAX_PREFIXES = 8;
// The "all signatures" filter leaves every ds:Signature of the document out of the digest; libxml2's node sets find
// a node among them by a search through the list, at every node of the document. A document signed by the
// supplier, an approver and a timestamp service carries three; eight leaves room and keeps the cost that of a few.
constexpr int MAX_SIGNATURES = 8;
// The certificates of KeyInfo that are read (a real chain has three or four).
constexpr int MAX_CERTIFICATES = 16;

constexpr const char* XADES_SIGNED_PROPERTIES = "http://uri.etsi.org/01903#SignedProperties";
constexpr const char* EXCLUSIVE_NAMESPACE = "http://www.w3.org/2001/10/xml-exc-c14n#";

std::span<const Algorithm> Algorithms();
// The row of the URI for that use; null when the table has none.
const Algorithm* Find(const std::string& uri, Use use);
// The row whose xmlsec transform that is; null when none.
const Algorithm* Find(const _xmlSecTransformKlass* klass);
// The steps (bits 1 << Step) a reference of the kind may take.
unsigned StepsOf(ReferenceKind kind);
bool IsExclusive(const Algorithm* algorithm);
bool IsCanonicalization(const Algorithm* algorithm);

// True for "#" followed by an XML NCName: the bare-name reference to an element by its Id (XML Signature 4.4.3.3),
// the one same-document form besides URI="" that is dereferenced. XPointer, other schemes and a bare "#" are not.
bool IsBareNameReference(const char* uri);
// The InclusiveNamespaces of an exclusive canonicalisation element (Transform or CanonicalizationMethod), read as
// xmlsec reads it (its only element child; the PrefixList attribute of any namespace, split at each blank): true when
// there is none, or when nothing stands beside it and each entry is an NCName or #default, none repeats and there are
// at most MAX_PREFIXES.
bool IsAcceptedPrefixList(_xmlNode* canonicalization);

// The transforms of one reference (its ds:Transforms element, null when it has none) held against the table: false
// with the reason and its detail (the URI of the transform) when a transform is off the table for this kind of
// reference (ReasonTransform), repeats or stands out of order (ReasonTransformOrder), is an XPath filter other than the
// ISDOC ones (ReasonTransform) or an exclusive canonicalisation whose PrefixList is refused (ReasonPrefixList), or
// when Transforms holds anything but ds:Transform elements (ReasonStructure).
bool CheckTransforms(_xmlNode* transforms, ReferenceKind kind, CsSignatureValidationResult::Reason& code,
                     std::string& detail);
} // namespace CsXmlDSignatureForms
