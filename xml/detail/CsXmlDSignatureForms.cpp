// SPDX-License-Identifier: MIT
#include "xml/detail/CsXmlDSignatureForms.h"

#include "xml/detail/CsXmlDSignatureFilter.h"
#include "xml/detail/CsXmlDSignaturePolicy.h"

#include <libxml/tree.h>
// clang-format off
#include <xmlsec/xmlsec.h>
#include <xmlsec/transforms.h>
#include <xmlsec/openssl/crypto.h>
// clang-format on

#include <array>
#include <cstring>
#include <set>

namespace CsXmlDSignatureForms
{
namespace
{
// Holds the table of accepted signature algorithms and tests a signature's markup against it. A
// row ties an algorithm's URI to its permitted uses, its place in a transform chain and the xmlsec
// class that does the work, so it can be found from markup by URI or from a built chain by class.
// CheckTransforms combines the lookup with the steps a kind of reference allows, their order, the
// XPath filter's form and the prefix list. The two uses joined here let one canonicalization row
// serve both SignedInfo and references.
constexpr unsigned C14N = UseCanonicalization | UseTransform;

// Every algorithm a verified signature may name. MD5 is not here, nor XSLT, XPath 2.0 filters, XPointer transforms,
// Base64 or decryption: no ISDOC signer uses them.
const std::array<Algorithm, 21> g_Algorithms = {{
    {"http://www.w3.org/2000/09/xmldsig#enveloped-signature", UseTransform, StepEnveloped,
     xmlSecTransformEnvelopedGetKlass},
    {CsXmlDSignaturePolicy::XPATH_FILTER, UseTransform, StepFilter, CsXmlDSignatureFilterGetKlass},
    {"http://www.w3.org/TR/2001/REC-xml-c14n-20010315", C14N, StepCanonical, xmlSecTransformInclC14NGetKlass},
    {"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments", C14N, StepCanonical,
     xmlSecTransformInclC14NWithCommentsGetKlass},
    {"http://www.w3.org/2006/12/xml-c14n11", C14N, StepCanonical, xmlSecTransformInclC14N11GetKlass},
    {"http://www.w3.org/2006/12/xml-c14n11#WithComments", C14N, StepCanonical,
     xmlSecTransformInclC14N11WithCommentsGetKlass},
    {"http://www.w3.org/2001/10/xml-exc-c14n#", C14N, StepCanonical, xmlSecTransformExclC14NGetKlass},
    {"http://www.w3.org/2001/10/xml-exc-c14n#WithComments", C14N, StepCanonical,
     xmlSecTransformExclC14NWithCommentsGetKlass},
    {"http://www.w3.org/2000/09/xmldsig#sha1", UseDigest, StepNone, xmlSecOpenSSLTransformSha1GetKlass},
    {"http://www.w3.org/2001/04/xmldsig-more#sha224", UseDigest, StepNone, xmlSecOpenSSLTransformSha224GetKlass},
    {"http://www.w3.org/2001/04/xmlenc#sha256", UseDigest, StepNone, xmlSecOpenSSLTransformSha256GetKlass},
    {"http://www.w3.org/2001/04/xmldsig-more#sha384", UseDigest, StepNone, xmlSecOpenSSLTransformSha384GetKlass},
    {"http://www.w3.org/2001/04/xmlenc#sha512", UseDigest, StepNone, xmlSecOpenSSLTransformSha512GetKlass},
    {"http://www.w3.org/2000/09/xmldsig#rsa-sha1", UseSignatureMethod, StepNone, xmlSecOpenSSLTransformRsaSha1GetKlass},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha224", UseSignatureMethod, StepNone,
     xmlSecOpenSSLTransformRsaSha224GetKlass},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256", UseSignatureMethod, StepNone,
     xmlSecOpenSSLTransformRsaSha256GetKlass},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha384", UseSignatureMethod, StepNone,
     xmlSecOpenSSLTransformRsaSha384GetKlass},
    {"http://www.w3.org/2001/04/xmldsig-more#rsa-sha512", UseSignatureMethod, StepNone,
     xmlSecOpenSSLTransformRsaSha512GetKlass},
    {"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256", UseSignatureMethod, StepNone,
     xmlSecOpenSSLTransformEcdsaSha256GetKlass},
    {"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha384", UseSignatureMethod, StepNone,
     xmlSecOpenSSLTransformEcdsaSha384GetKlass},
    {"http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha512", UseSignatureMethod, StepNone,
     xmlSecOpenSSLTransformEcdsaSha512GetKlass},
}};

constexpr const char* DSIG_NS = CsXmlDSignaturePolicy::DSIG_NS;

// An element without a namespace never matches, even if its local name is right; the prefix used
// in the document plays no part.
bool IsElement(const xmlNode* node, const char* ns, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns != nullptr && node->ns->href != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

xmlNode* FirstElementChild(xmlNode* parent)
{
    for (xmlNode* child = parent != nullptr ? parent->children : nullptr; child != nullptr; child = child->next)
    {
        if (child->type == XML_ELEMENT_NODE)
        {
            return child;
        }
    }
    return nullptr;
}

// Read as xmlsec reads it: the first attribute of that local name, whatever its namespace.
std::string AlgorithmOf(xmlNode* node)
{
    // xmlGetProp returns a copy that the caller must free, hence the move into a string first. A
    // missing attribute becomes an empty string, which matches no row and so ends as an unknown
    // algorithm.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>("Algorithm"));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}
} // namespace

// The span views a static array and stays valid after the call. When changing the table, keep the
// array's size equal to its rows: a surplus entry would hold null pointers that the loops over the
// table use unchecked.
std::span<const Algorithm> Algorithms()
{
    return g_Algorithms;
}

// The use is part of the key: the URI of sha256 is found as a digest but gives null when asked for
// as a transform. The URI must match exactly, character for character.
const Algorithm* Find(const std::string& uri, Use use)
{
    for (const Algorithm& algorithm : g_Algorithms)
    {
        if ((algorithm.uUses & use) != 0 && uri == algorithm.szUri)
        {
            return &algorithm;
        }
    }
    return nullptr;
}

// Compares addresses, since each getter returns its one static class object. Null is the normal
// answer for transforms that have no row, such as xmlsec's XPointer or memory buffer.
const Algorithm* Find(const _xmlSecTransformKlass* klass)
{
    for (const Algorithm& algorithm : g_Algorithms)
    {
        if (klass != nullptr && algorithm.pfnKlass() == klass)
        {
            return &algorithm;
        }
    }
    return nullptr;
}

// One bit per step, tested by callers as 1u shifted by the step. Only a reference to the whole
// document may drop the signature by the enveloped or filter step; the other kinds may just be
// canonicalized.
unsigned StepsOf(ReferenceKind kind)
{
    if (kind == KindWholeDocument)
    {
        return 1u << StepEnveloped | 1u << StepFilter | 1u << StepCanonical;
    }
    return 1u << StepCanonical;
}

// Compares only as many characters as the namespace has, so the WithComments variant, whose URI
// continues after it, counts as exclusive too.
bool IsExclusive(const Algorithm* algorithm)
{
    return algorithm != nullptr &&
           std::strncmp(algorithm->szUri, EXCLUSIVE_NAMESPACE, std::strlen(EXCLUSIVE_NAMESPACE)) == 0;
}

// Goes by the step, which digests and signature methods do not have, and so covers inclusive and
// exclusive forms alike.
bool IsCanonicalization(const Algorithm* algorithm)
{
    return algorithm != nullptr && algorithm->eStep == StepCanonical;
}

bool IsBareNameReference(const char* uri)
{
    // xmlValidateNCName returns 0 for a valid name, and its second argument 0 forbids surrounding
    // blanks. Thus "#body" passes, while "#" alone and "#xpointer(/)" do not.
    return uri != nullptr && uri[0] == '#' && xmlValidateNCName(reinterpret_cast<const xmlChar*>(uri + 1), 0) == 0;
}

bool IsAcceptedPrefixList(_xmlNode* canonicalization)
{
    // xmlsec takes an InclusiveNamespaces element as the first element child and refuses anything else; it reads the
    // list from the first attribute named PrefixList, whatever its namespace.
    xmlNode* inclusive = FirstElementChild(canonicalization);
    // The list is optional: without it exclusive canonicalization simply has no prefixes to treat
    // inclusively.
    if (inclusive == nullptr)
    {
        return true;
    }
    if (!IsElement(inclusive, EXCLUSIVE_NAMESPACE, "InclusiveNamespaces"))
    {
        return false;
    }
    // Text and comments after the list are passed over, but a second element of any name refuses
    // it.
    for (xmlNode* next = inclusive->next; next != nullptr; next = next->next)
    {
        if (next->type == XML_ELEMENT_NODE)
        {
            return false;
        }
    }
    xmlChar* value = xmlGetProp(inclusive, reinterpret_cast<const xmlChar*>("PrefixList"));
    const std::string list = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    std::set<std::string> seen;
    // Split as xmlsec splits it: at each blank, an empty entry between two of them.
    for (std::size_t start = 0; start < list.size();)
    {
        // For "a b" the blank is at 1, giving "a" and a new start of 2; no further blank is found,
        // so "b" runs to the end. For "a  b" the second entry is empty, is no valid name and
        // refuses the list. An empty list never enters the loop and is accepted.
        const std::size_t blank = list.find(' ', start);
        const std::string entry = list.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        const bool named =
            entry == "#default" || xmlValidateNCName(reinterpret_cast<const xmlChar*>(entry.c_str()), 0) == 0;
        // The order matters: insert runs only for a valid name, refuses a duplicate, and has
        // already counted the entry when the size is compared, so exactly MAX_PREFIXES distinct
        // entries still pass.
        if (!named || !seen.insert(entry).second || static_cast<int>(seen.size()) > MAX_PREFIXES)
        {
            return false;
        }
        start = blank == std::string::npos ? list.size() : blank + 1;
    }
    return true;
}

// Reports the first failing transform: code is set only on failure, and detail then names the
// offending algorithm or element. A null or childless transforms element passes, as there is
// nothing to refuse.
bool CheckTransforms(_xmlNode* transforms, ReferenceKind kind, CsSignatureValidationResult::Reason& code,
                     std::string& detail)
{
    const unsigned allowed = StepsOf(kind);
    int last = StepNone;
    for (xmlNode* t = transforms != nullptr ? transforms->children : nullptr; t != nullptr; t = t->next)
    {
        if (t->type != XML_ELEMENT_NODE)
        {
            continue;
        }
        if (!IsElement(t, DSIG_NS, "Transform"))
        {
            code = CsSignatureValidationResult::ReasonStructure;
            detail = reinterpret_cast<const char*>(t->name);
            return false;
        }
        // Stored in the output before any test, so that each later refusal already carries the
        // URI.
        detail = AlgorithmOf(t);
        const Algorithm* algorithm = Find(detail, UseTransform);
        // The null test must come first, as the rest reads the row. A known algorithm is still
        // refused if this kind of reference does not allow its step, or if it is a filter whose
        // expression is not recognised.
        if (algorithm == nullptr || (allowed & 1u << algorithm->eStep) == 0 ||
            (algorithm->eStep == StepFilter &&
             CsXmlDSignaturePolicy::RecognizeXPathFilter(t) == CsXmlDSignaturePolicy::FilterUnknown))
        {
            code = CsSignatureValidationResult::ReasonTransform;
            return false;
        }
        // Steps must strictly rise, so none can occur twice: a second canonicalization, even by
        // another algorithm, equals the last step and is refused. This comes before the prefix
        // list test, so a transform failing both is reported for its order.
        if (algorithm->eStep <= last)
        {
            code = CsSignatureValidationResult::ReasonTransformOrder;
            return false;
        }
        if (IsExclusive(algorithm) && !IsAcceptedPrefixList(t))
        {
            code = CsSignatureValidationResult::ReasonPrefixList;
            return false;
        }
        last = algorithm->eStep;
    }
    // Still holds the last accepted transform's URI here, which must not reach the caller as the
    // detail of a failure.
    detail.clear();
    return true;
}
} // namespace CsXmlDSignatureForms
