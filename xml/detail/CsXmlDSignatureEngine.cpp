// SPDX-License-Identifier: MIT
#include "xml/detail/CsXmlDSignatureEngine.h"

#include "xml/detail/CsXmlDSignatureForms.h"
#include "xml/detail/CsXmlDSignaturePolicy.h"

#include <libxml/tree.h>
// xmlsec.h first: the other headers use its types without including it.
// clang-format off
#include <xmlsec/xmlsec.h>
#include <xmlsec/keyinfo.h>
#include <xmlsec/membuf.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>
// clang-format on

#include <cstddef>
#include <cstring>

namespace CsXmlDSignatureEngine
{
namespace
{
namespace Forms = CsXmlDSignatureForms;

constexpr unsigned SIGNED_INFO = Forms::UseCanonicalization | Forms::UseSignatureMethod;
constexpr unsigned REFERENCE = Forms::UseTransform | Forms::UseDigest;

// Every transform of the table with one of the uses, passed to enable.
template <class EnableOne> bool Enable(unsigned uses, EnableOne enable)
{
    for (const Forms::Algorithm& algorithm : Forms::Algorithms())
    {
        if ((algorithm.uUses & uses) != 0 && enable(algorithm.pfnKlass()) < 0)
        {
            return false;
        }
    }
    return true;
}

// A transform read from a ds:Transform element of the reference (xmlsec 1.2 marks them no other way): the engine's
// own additions (XPointer, conversions, the digest, the result buffer) have no such element.
bool IsWritten(xmlSecTransformPtr transform)
{
    xmlNode* here = transform->hereNode;
    return here != nullptr && here->type == XML_ELEMENT_NODE &&
           xmlSecCheckNodeName(here, xmlSecNodeTransform, xmlSecDSigNs);
}

bool NamespacesWithinBound(Checks* checks)
{
    if (checks->iNamespaces < 0)
    {
        checks->iNamespaces = CsXmlDSignaturePolicy::MostNamespacesInScope(checks->pSignature->doc);
    }
    return checks->iNamespaces <= CsXmlDSignaturePolicy::MAX_INCLUSIVE_NAMESPACES;
}

// The kind of the reference whose chain this is, counted; false when its URI, its origin or its number is not one the
// table allows.
bool ReferenceKindOf(xmlSecTransformCtxPtr ctx, Checks* checks, Forms::ReferenceKind& kind)
{
    // The chain is the transform context within a reference's context: only references have this check installed.
    const xmlSecDSigReferenceCtx* reference = reinterpret_cast<const xmlSecDSigReferenceCtx*>(
        reinterpret_cast<const char*>(ctx) - offsetof(xmlSecDSigReferenceCtx, transformCtx));
    if (reference->origin != xmlSecDSigReferenceOriginSignedInfo)
    {
        return false;
    }
    // xmlsec keeps the part before "#" as the URI and the rest as the XPointer: none of either is the whole
    // document, an empty URI and a bare name point into it.
    const bool whole = ctx->xptrExpr == nullptr && (ctx->uri == nullptr || ctx->uri[0] == 0);
    const bool bareName = ctx->uri != nullptr && ctx->uri[0] == 0 &&
                          Forms::IsBareNameReference(reinterpret_cast<const char*>(ctx->xptrExpr));
    if (whole && !checks->bElement)
    {
        kind = Forms::KindWholeDocument;
        return ++checks->iWholeDocument == 1;
    }
    if (bareName && checks->bElement)
    {
        kind = Forms::KindElement;
        return ++checks->iElements == 1;
    }
    if (bareName && reference->type != nullptr &&
        std::strcmp(reinterpret_cast<const char*>(reference->type), Forms::XADES_SIGNED_PROPERTIES) == 0)
    {
        kind = Forms::KindSignedProperties;
        return ++checks->iSignedProperties == 1;
    }
    return false;
}

// Run by xmlsec before it executes a reference's chain of transforms (after every transform is read and the chain
// is complete, before anything is dereferenced).
int CheckReferenceChain(xmlSecTransformCtxPtr ctx)
{
    Checks* checks = static_cast<Checks*>(ctx->userData);
    Forms::ReferenceKind kind = Forms::KindWholeDocument;
    if (checks == nullptr || !ReferenceKindOf(ctx, checks, kind))
    {
        return -1;
    }
    const unsigned allowed = Forms::StepsOf(kind);
    int last = Forms::StepNone;
    bool inclusive = false;
    for (xmlSecTransformPtr transform = ctx->first; transform != nullptr; transform = transform->next)
    {
        const Forms::Algorithm* algorithm = Forms::Find(transform->id);
        if (IsWritten(transform))
        {
            if (algorithm == nullptr || (algorithm->uUses & Forms::UseTransform) == 0 ||
                (allowed & 1u << algorithm->eStep) == 0 || algorithm->eStep <= last ||
                (Forms::IsExclusive(algorithm) && !Forms::IsAcceptedPrefixList(transform->hereNode)))
            {
                return -1;
            }
            last = algorithm->eStep;
            inclusive = inclusive || (Forms::IsCanonicalization(algorithm) && !Forms::IsExclusive(algorithm));
            continue;
        }
        // What the engine adds itself: the bare name's XPointer in front, the inclusive canonicalisation where a node
        // set meets a digest, the digest and the buffer of the result. Anything else (a parser between bytes and a
        // node set above all) comes of a form the table does not have.
        if (transform == ctx->first && transform->id == xmlSecTransformXPointerId && kind != Forms::KindWholeDocument)
        {
            continue;
        }
        if (transform->id == xmlSecTransformInclC14NId)
        {
            inclusive = true;
            continue;
        }
        if ((algorithm != nullptr && (algorithm->uUses & Forms::UseDigest) != 0) ||
            transform->id == xmlSecTransformMemBufId)
        {
            continue;
        }
        return -1;
    }
    if (inclusive && !NamespacesWithinBound(checks))
    {
        return -1;
    }
    return 0;
}

// Run before SignedInfo is canonicalised and its signature verified.
int CheckSignedInfoChain(xmlSecTransformCtxPtr ctx)
{
    Checks* checks = static_cast<Checks*>(ctx->userData);
    if (checks == nullptr)
    {
        return -1;
    }
    bool inclusive = false;
    for (xmlSecTransformPtr transform = ctx->first; transform != nullptr; transform = transform->next)
    {
        const Forms::Algorithm* algorithm = Forms::Find(transform->id);
        const unsigned uses = algorithm != nullptr ? algorithm->uUses : 0;
        if ((uses & Forms::UseCanonicalization) != 0)
        {
            if (Forms::IsExclusive(algorithm) && !Forms::IsAcceptedPrefixList(transform->hereNode))
            {
                return -1;
            }
            inclusive = inclusive || !Forms::IsExclusive(algorithm);
            continue;
        }
        if ((uses & Forms::UseSignatureMethod) == 0 && transform->id != xmlSecTransformMemBufId)
        {
            return -1;
        }
    }
    if (inclusive && !NamespacesWithinBound(checks))
    {
        return -1;
    }
    return 0;
}
} // namespace

bool EnableTransforms(_xmlSecDSigCtx* ctx)
{
    return Enable(SIGNED_INFO,
                  [ctx](xmlSecTransformId id) { return xmlSecDSigCtxEnableSignatureTransform(ctx, id); }) &&
           Enable(REFERENCE, [ctx](xmlSecTransformId id) { return xmlSecDSigCtxEnableReferenceTransform(ctx, id); });
}

bool ApplyVerification(_xmlSecDSigCtx* ctx, Checks* checks)
{
    if (!EnableTransforms(ctx))
    {
        return false;
    }
    ctx->flags |= XMLSEC_DSIG_FLAGS_IGNORE_MANIFESTS;
    ctx->enabledReferenceUris = xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument;
    ctx->keyInfoReadCtx.maxRetrievalMethodLevel = 0;
    ctx->referencePreExecuteCallback = CheckReferenceChain;
    ctx->userData = checks;
    ctx->transformCtx.preExecCallback = CheckSignedInfoChain;
    ctx->transformCtx.userData = checks;
    return true;
}

bool ApplySignedInfo(_xmlSecTransformCtx* ctx, Checks* checks)
{
    ctx->preExecCallback = CheckSignedInfoChain;
    ctx->userData = checks;
    return Enable(SIGNED_INFO, [ctx](xmlSecTransformId id)
                  { return xmlSecPtrListAdd(&ctx->enabledTransforms, const_cast<_xmlSecTransformKlass*>(id)); });
}
} // namespace CsXmlDSignatureEngine
