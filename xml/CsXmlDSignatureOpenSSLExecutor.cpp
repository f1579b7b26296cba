// SPDX-License-Identifier: MIT
#include "xml/CsXmlDSignatureOpenSSLExecutor.h"

#include "common/CsBase64.h"
#include "common/CsCertStore.h"
#include "common/CsList.h"
#include "xml/detail/CsXmlDSignatureEngine.h"
#include "xml/detail/CsXmlDSignatureFilter.h"
#include "xml/detail/CsXmlDSignaturePolicy.h"

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
// xmlsec.h first: errors.h uses its size type without including it.
// clang-format off
#include <xmlsec/xmlsec.h>
#include <xmlsec/errors.h>
#include <xmlsec/keys.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>
// clang-format on

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

int CsXmlDSignatureOpenSSLExecutor::m_iOpenSSLEngineInitCount = 0;

namespace
{
std::atomic<long> s_EngineVerifications{0};
// Readings on several worker threads verify at once: the start-up count, and the engine's start and end with it, are
// changed under one lock.
std::mutex s_EngineLock;

struct DSigCtxFree
{
    void operator()(xmlSecDSigCtxPtr ctx) const { xmlSecDSigCtxDestroy(ctx); }
};
using DSigCtx = std::unique_ptr<xmlSecDSigCtx, DSigCtxFree>;

struct KeyFree
{
    void operator()(xmlSecKeyPtr key) const { xmlSecKeyDestroy(key); }
};
using KeyHolder = std::unique_ptr<xmlSecKey, KeyFree>;

struct KeyDataFree
{
    void operator()(xmlSecKeyDataPtr data) const { xmlSecKeyDataDestroy(data); }
};
using KeyDataHolder = std::unique_ptr<xmlSecKeyData, KeyDataFree>;

// xmlsec reports through this callback only: the library never prints.
void SilentErrors(const char*, int, const char*, const char*, const char*, int, const char*) {}

// Id attributes of the signature's own elements (XAdES signed properties) resolve as same-document
// references; nothing outside the signature is registered.
void RegisterSignatureIds(xmlNodePtr signature)
{
    for (xmlNodePtr node = signature; node != nullptr;)
    {
        if (node->type == XML_ELEMENT_NODE)
        {
            xmlAttrPtr id = xmlHasProp(node, BAD_CAST "Id");
            if (id != nullptr &&
                xmlGetID(node->doc, id->children != nullptr ? id->children->content : nullptr) == nullptr)
            {
                xmlChar* value = xmlNodeListGetString(node->doc, id->children, 1);
                if (value != nullptr)
                {
                    xmlAddID(nullptr, node->doc, value, id);
                    xmlFree(value);
                }
            }
        }
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr)
        {
            node = node->children;
            continue;
        }
        while (node != nullptr && node != signature && node->next == nullptr)
        {
            node = node->parent;
        }
        if (node == nullptr || node == signature)
        {
            break;
        }
        node = node->next;
    }
}

// xmlsec looks a transform up by its href in its global list (first match) before it consults a context's
// enabled list, so the XPath filter of the list is replaced by ours: within this process xmlsec evaluates only
// the ISDOC filters, in one pass.
bool ReplaceXPathFilter()
{
    xmlSecPtrListPtr ids = xmlSecTransformIdsGet();
    const xmlSecSize size = xmlSecPtrListGetSize(ids);
    for (xmlSecSize i = 0; i < size; ++i)
    {
        if (xmlSecPtrListGetItem(ids, i) == static_cast<const void*>(xmlSecTransformXPathId))
        {
            return xmlSecPtrListSet(ids, const_cast<_xmlSecTransformKlass*>(CsXmlDSignatureFilterGetKlass()), i) >= 0;
        }
    }
    return xmlSecTransformIdsRegister(CsXmlDSignatureFilterGetKlass()) >= 0;
}

// The ds:Signature a signing fills: the last one whose SignatureValue is still empty (the template just added).
xmlNodePtr FindTemplate(xmlDocPtr doc)
{
    xmlNodePtr found = nullptr;
    for (xmlNodePtr signature : CsXmlDSignaturePolicy::FindAllSignatures(doc))
    {
        xmlNodePtr value = xmlSecFindChild(signature, xmlSecNodeSignatureValue, xmlSecDSigNs);
        if (value == nullptr)
        {
            continue;
        }
        xmlChar* content = xmlNodeGetContent(value);
        const bool empty = content == nullptr || content[0] == 0;
        xmlFree(content);
        if (empty)
        {
            found = signature;
        }
    }
    return found;
}

struct TransformCtx
{
    TransformCtx() { ok = xmlSecTransformCtxInitialize(&ctx) >= 0; }
    ~TransformCtx()
    {
        if (ok)
        {
            xmlSecTransformCtxFinalize(&ctx);
        }
    }
    TransformCtx(const TransformCtx&) = delete;
    TransformCtx& operator=(const TransformCtx&) = delete;
    xmlSecTransformCtx ctx;
    bool ok = false;
};

// The bytes SignatureValue signs: SignedInfo canonicalised by its CanonicalizationMethod (which the policy has
// accepted), computed once for every certificate that is tried.
bool CanonicalSignedInfo(xmlNodePtr signature, std::string& out, CsXmlDSignatureEngine::Checks& checks)
{
    xmlNodePtr signedInfo = xmlSecFindChild(signature, xmlSecNodeSignedInfo, xmlSecDSigNs);
    xmlNodePtr method =
        signedInfo != nullptr ? xmlSecFindChild(signedInfo, xmlSecNodeCanonicalizationMethod, xmlSecDSigNs) : nullptr;
    TransformCtx holder;
    if (method == nullptr || !holder.ok || !CsXmlDSignatureEngine::ApplySignedInfo(&holder.ctx, &checks) ||
        xmlSecTransformCtxNodeRead(&holder.ctx, method, xmlSecTransformUsageC14NMethod) == nullptr)
    {
        return false;
    }
    xmlSecNodeSetPtr nodes = xmlSecNodeSetGetChildren(signature->doc, signedInfo, 1, 0);
    if (nodes == nullptr)
    {
        return false;
    }
    const bool done = xmlSecTransformCtxXmlExecute(&holder.ctx, nodes) >= 0 && holder.ctx.result != nullptr;
    xmlSecNodeSetDestroy(nodes);
    if (done)
    {
        out.assign(reinterpret_cast<const char*>(xmlSecBufferGetData(holder.ctx.result)),
                   xmlSecBufferGetSize(holder.ctx.result));
    }
    ERR_clear_error();
    return done;
}

// True when the key verifies SignatureValue over the canonical SignedInfo under SignatureMethod: the test of
// which certificate is the signer's, at the cost of one public-key operation over a few hundred bytes.
bool SignatureValueMatches(xmlNodePtr signature, const std::string& signedInfo, xmlSecKeyPtr key,
                           CsXmlDSignatureEngine::Checks& checks)
{
    xmlNodePtr info = xmlSecFindChild(signature, xmlSecNodeSignedInfo, xmlSecDSigNs);
    xmlNodePtr method = info != nullptr ? xmlSecFindChild(info, xmlSecNodeSignatureMethod, xmlSecDSigNs) : nullptr;
    xmlNodePtr value = xmlSecFindChild(signature, xmlSecNodeSignatureValue, xmlSecDSigNs);
    TransformCtx holder;
    if (method == nullptr || value == nullptr || !holder.ok ||
        !CsXmlDSignatureEngine::ApplySignedInfo(&holder.ctx, &checks))
    {
        return false;
    }
    xmlSecTransformPtr transform = xmlSecTransformCtxNodeRead(&holder.ctx, method, xmlSecTransformUsageSignatureMethod);
    if (transform == nullptr)
    {
        return false;
    }
    transform->operation = xmlSecTransformOperationVerify;
    xmlSecKeyReq requirement;
    if (xmlSecKeyReqInitialize(&requirement) < 0)
    {
        return false;
    }
    bool matches = xmlSecTransformSetKeyReq(transform, &requirement) >= 0 &&
                   xmlSecKeyMatch(key, nullptr, &requirement) == 1 && xmlSecTransformSetKey(transform, key) >= 0 &&
                   xmlSecTransformCtxBinaryExecute(&holder.ctx, reinterpret_cast<const xmlSecByte*>(signedInfo.data()),
                                                   static_cast<xmlSecSize>(signedInfo.size())) >= 0 &&
                   xmlSecTransformVerifyNodeContent(transform, value, &holder.ctx) >= 0 &&
                   transform->status == xmlSecTransformStatusOk;
    xmlSecKeyReqFinalize(&requirement);
    ERR_clear_error();
    return matches;
}

KeyHolder CertificateKey(const CString& base64)
{
    const CsList<unsigned char> der(base64);
    KeyHolder key(der.GetSize() > 0
                      ? xmlSecOpenSSLAppKeyLoadMemory(der.GetData(), static_cast<xmlSecSize>(der.GetSize()),
                                                      xmlSecKeyDataFormatCertDer, nullptr, nullptr, nullptr)
                      : nullptr);
    ERR_clear_error();
    return key;
}

// The record's certificate found among KeyInfo's (by its hash), its chain checked with every other certificate of
// KeyInfo as an intermediate; the certificate (the caller frees it), null when it is not among them.
X509* CheckChainAmong(CsCertInfo& record, const std::vector<xmlNodePtr>& certs)
{
    X509* signer = nullptr;
    STACK_OF(X509)* extra = sk_X509_new_null();
    for (xmlNodePtr node : certs)
    {
        X509* cert = CertContextFromBase64(CsXmlDSignaturePolicy::CertificateText(node));
        if (cert == nullptr)
        {
            continue;
        }
        if (signer == nullptr && CsCertInfo(cert).GetCryptHash() == record.GetCryptHash())
        {
            signer = cert;
        }
        else if (extra == nullptr || sk_X509_push(extra, cert) <= 0)
        {
            X509_free(cert);
        }
    }
    if (signer != nullptr)
    {
        record.CheckTrust(signer, extra);
    }
    sk_X509_pop_free(extra, X509_free);
    ERR_clear_error();
    return signer;
}

bool IsChainTrustedAmong(const CString& base64, const std::vector<xmlNodePtr>& certs)
{
    X509* cert = CertContextFromBase64(base64);
    if (cert == nullptr)
    {
        return false;
    }
    CsCertInfo record;
    record.LoadFromContext(cert);
    X509_free(cert);
    X509_free(CheckChainAmong(record, certs));
    return record.IsChainTrusted();
}

// The name of a key's type that CsSignatureReport::GetSignerKeyMinimum knows; RSA-PSS keys are RSA keys.
CString KeyTypeName(const EVP_PKEY* key)
{
    if (key == nullptr)
    {
        return CString();
    }
    switch (EVP_PKEY_get_base_id(key))
    {
    case EVP_PKEY_RSA:
    case EVP_PKEY_RSA_PSS:
        return "RSA";
    case EVP_PKEY_DSA:
        return "DSA";
    case EVP_PKEY_EC:
        return "EC";
    default:
    {
        const char* name = OBJ_nid2sn(EVP_PKEY_get_base_id(key));
        return name != nullptr ? CString(name) : CString();
    }
    }
}
} // namespace

CsXmlDSignatureOpenSSLExecutor::~CsXmlDSignatureOpenSSLExecutor()
{
    // Releases only the start-ups this executor holds: a verification's temporary executor has already
    // ended its own, and shutting the engine down a second time would pull it from under other users.
    while (m_iHeldStartUps > 0)
    {
        UninitializeCryptoEngine();
    }
}

void CsXmlDSignatureOpenSSLExecutor::IncrementInitializeCounter()
{
    ++m_iOpenSSLEngineInitCount;
}

void CsXmlDSignatureOpenSSLExecutor::DecrementInitializeCounter()
{
    if (m_iOpenSSLEngineInitCount > 0)
    {
        --m_iOpenSSLEngineInitCount;
    }
}

int CsXmlDSignatureOpenSSLExecutor::GetInitializeCounter()
{
    return m_iOpenSSLEngineInitCount;
}

int CsXmlDSignatureOpenSSLExecutor::InitializeCryptoEngine()
{
    const std::lock_guard<std::mutex> lock(s_EngineLock);
    IncrementInitializeCounter();
    if (GetInitializeCounter() > 1)
    {
        ++m_iHeldStartUps;
        return 1;
    }
    bool ok = xmlSecInit() >= 0;
    if (ok && xmlSecCheckVersionExt(XMLSEC_VERSION_MAJOR, XMLSEC_VERSION_MINOR, XMLSEC_VERSION_SUBMINOR,
                                    xmlSecCheckVersionABICompatible) != 1)
    {
        xmlSecShutdown();
        ok = false;
    }
    if (ok && xmlSecOpenSSLAppInit(nullptr) < 0)
    {
        xmlSecShutdown();
        ok = false;
    }
    if (ok && xmlSecOpenSSLInit() < 0)
    {
        xmlSecOpenSSLAppShutdown();
        xmlSecShutdown();
        ok = false;
    }
    // Installed once the engine is up: the start-up calls put xmlsec's default (printing) callback back.
    xmlSecErrorsSetCallback(SilentErrors);
    if (ok && !ReplaceXPathFilter())
    {
        xmlSecOpenSSLShutdown();
        xmlSecOpenSSLAppShutdown();
        xmlSecShutdown();
        ok = false;
    }
    if (!ok)
    {
        // An engine that did not start is not counted: no signing or verification runs on it.
        DecrementInitializeCounter();
        ERR_clear_error();
        return 0;
    }
    ++m_iHeldStartUps;
    return 1;
}

int CsXmlDSignatureOpenSSLExecutor::UninitializeCryptoEngine()
{
    const std::lock_guard<std::mutex> lock(s_EngineLock);
    if (m_iHeldStartUps <= 0)
    {
        return 1;
    }
    --m_iHeldStartUps;
    DecrementInitializeCounter();
    if (GetInitializeCounter() < 1)
    {
        xmlSecOpenSSLShutdown();
        xmlSecOpenSSLAppShutdown();
        xmlSecShutdown();
        ERR_clear_error();
    }
    return 1;
}

int CsXmlDSignatureOpenSSLExecutor::IsSupported(CsCertInfo, HashAlgorithm::HashAlgorithmEnum algorithm)
{
    return GetDigestTransformationMethod(algorithm) != nullptr ? 1 : 0;
}

const _xmlSecTransformKlass* CsXmlDSignatureOpenSSLExecutor::GetDigestTransformationMethod(
    HashAlgorithm::HashAlgorithmEnum algorithm)
{
    switch (static_cast<int>(algorithm))
    {
    case HashAlgorithm::haMD5:
        // MD5 is broken: never signed with, and never silently replaced by another digest.
        return nullptr;
    case HashAlgorithm::haSHA256:
        return xmlSecOpenSSLTransformSha256Id;
    case HashAlgorithm::haSHA384:
        return xmlSecOpenSSLTransformSha384Id;
    case HashAlgorithm::haSHA512:
        return xmlSecOpenSSLTransformSha512Id;
    default:
        return xmlSecOpenSSLTransformSha1Id;
    }
}

const _xmlSecTransformKlass* CsXmlDSignatureOpenSSLExecutor::GetSignatureTransformationMethod(
    HashAlgorithm::HashAlgorithmEnum algorithm)
{
    switch (static_cast<int>(algorithm))
    {
    case HashAlgorithm::haMD5:
        return nullptr;
    case HashAlgorithm::haSHA256:
        return xmlSecOpenSSLTransformRsaSha256Id;
    case HashAlgorithm::haSHA384:
        return xmlSecOpenSSLTransformRsaSha384Id;
    case HashAlgorithm::haSHA512:
        return xmlSecOpenSSLTransformRsaSha512Id;
    default:
        return xmlSecOpenSSLTransformRsaSha1Id;
    }
}

_xmlSecKey* CsXmlDSignatureOpenSSLExecutor::FindKey(x509_st* cert, _xmlSecKeyReq* requirement, const CString& name)
{
    EVP_PKEY* privateKey = CsCertStore::GetPrivateKey(cert);
    if (cert == nullptr || privateKey == nullptr)
    {
        return nullptr;
    }
    (void)requirement;
    KeyDataHolder x509(xmlSecKeyDataCreate(xmlSecOpenSSLKeyDataX509Id));
    if (!x509)
    {
        return nullptr;
    }
    X509* copy = X509_dup(cert);
    if (copy == nullptr || xmlSecOpenSSLKeyDataX509AdoptCert(x509.get(), copy) < 0)
    {
        X509_free(copy);
        return nullptr;
    }
    X509* keyCopy = X509_dup(cert);
    if (keyCopy == nullptr || xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509.get(), keyCopy) < 0)
    {
        X509_free(keyCopy);
        return nullptr;
    }
    EVP_PKEY_up_ref(privateKey);
    KeyDataHolder value(xmlSecOpenSSLEvpKeyAdopt(privateKey));
    if (!value)
    {
        EVP_PKEY_free(privateKey);
        return nullptr;
    }
    KeyHolder key(xmlSecKeyCreate());
    if (!key || xmlSecKeySetValue(key.get(), value.get()) < 0)
    {
        return nullptr;
    }
    value.release();
    if (xmlSecKeyAdoptData(key.get(), x509.get()) < 0)
    {
        return nullptr;
    }
    x509.release();
    if (xmlSecKeySetName(key.get(), BAD_CAST name.GetString()) < 0)
    {
        return nullptr;
    }
    if (xmlSecKeyGetValue(key.get()) == nullptr || xmlSecKeyGetValue(key.get())->id == xmlSecKeyDataIdUnknown)
    {
        return nullptr;
    }
    return key.release();
}

int CsXmlDSignatureOpenSSLExecutor::SignInternal(_xmlDoc* doc, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum)
{
    std::unique_ptr<X509, decltype(&X509_free)> found(cert.FindInStore(), &X509_free);
    if (!found)
    {
        return 0;
    }
    KeyHolder key(FindKey(found.get(), nullptr, cert.GetCertificateName()));
    if (!key)
    {
        return 0;
    }
    DSigCtx ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx || !CsXmlDSignatureEngine::EnableTransforms(ctx.get()))
    {
        return 0;
    }
    ctx->signKey = key.release();
    xmlNodePtr signature = FindTemplate(doc);
    if (signature == nullptr)
    {
        return 0;
    }
    const int result = xmlSecDSigCtxSign(ctx.get(), signature) >= 0 ? 1 : 0;
    ERR_clear_error();
    return result;
}

CsSignatureValidationResult::ValidationResult CsXmlDSignatureOpenSSLExecutor::VerifyX509SignatureInternal(_xmlDoc* doc)
{
    // The engine is already started by VerifyX509Signature; the report's own start-up only counts once more.
    return VerifyX509SignatureReport(doc).GetState();
}

CsSignatureReport CsXmlDSignatureOpenSSLExecutor::VerifyX509SignatureReport(_xmlDoc* doc, _xmlNode* signature)
{
    CsSignatureReport report;
    if (doc == nullptr)
    {
        return report;
    }
    if (signature == nullptr)
    {
        signature = CsXmlDSignaturePolicy::FindFirstSignature(doc);
    }
    if (signature == nullptr)
    {
        report.m_eState = CsSignatureValidationResult::NoSignature;
        return report;
    }
    report.m_strSignatureMethod = CsXmlDSignaturePolicy::SignatureMethodOf(signature);
    report.m_strDigestMethod = CsXmlDSignaturePolicy::DigestMethodOf(signature);
    const std::vector<xmlNodePtr> certs = CsXmlDSignaturePolicy::FindCertificates(signature);
    if (certs.empty())
    {
        report.m_eReason = CsSignatureValidationResult::ReasonNoKey;
        return report;
    }
    CsSignatureValidationResult::Reason code = CsSignatureValidationResult::ReasonNone;
    CString detail;
    if (!CheckForm(signature, code, detail))
    {
        // Not verified: a form this system does not verify is no proof of changed content.
        report.m_eReason = code;
        report.m_strReasonDetail = detail;
    }
    else if (!InitializeCryptoEngine())
    {
        report.m_eReason = CsSignatureValidationResult::ReasonEngine;
    }
    else
    {
        RegisterSignatureIds(signature);
        VerifyAccepted(signature, report, false);
        UninitializeCryptoEngine();
    }
    // Without a key that verified, the record shown is the end of the chain the certificates form.
    if (!report.m_Signer.IsLoaded())
    {
        const int likely = CsXmlDSignaturePolicy::LikelySigner(certs);
        if (X509* cert = likely >= 0 ? CertContextFromBase64(CsXmlDSignaturePolicy::CertificateText(
                                           certs[static_cast<std::size_t>(likely)]))
                                     : nullptr)
        {
            report.m_Signer.LoadFromContext(cert);
            X509_free(cert);
        }
    }
    if (report.m_Signer.IsLoaded())
    {
        X509* signer = CheckChainAmong(report.m_Signer, certs);
        if (signer != nullptr)
        {
            report.m_strSignerKeyType = KeyTypeName(X509_get0_pubkey(signer));
            const int minimum = report.GetSignerKeyMinimum();
            if (minimum > 0 && report.m_Signer.GetPublicKeyLength() < minimum)
            {
                report.m_iWarnings |= CsSignatureReport::WarningShortKey;
                // Whoever factors the key signs in the signer's name: the signature matches, but proves nothing of
                // who made it.
                if (report.m_eState == CsSignatureValidationResult::Valid)
                {
                    report.m_eReason = CsSignatureValidationResult::ReasonWeakKey;
                }
            }
        }
        X509_free(signer);
    }
    if (report.m_strSignatureMethod.Find("sha1") >= 0)
    {
        report.m_iWarnings |= CsSignatureReport::WarningSha1Signature;
    }
    if (report.m_strDigestMethod.Find("#sha1") >= 0)
    {
        report.m_iWarnings |= CsSignatureReport::WarningSha1Digest;
    }
    return report;
}

CsSignatureValidationResult::ValidationResult CsXmlDSignatureOpenSSLExecutor::VerifyX509ElementSignature(
    _xmlDoc* doc, _xmlNode* signature, _xmlNode* element)
{
    if (doc == nullptr || element == nullptr)
    {
        return CsSignatureValidationResult::Error;
    }
    if (signature == nullptr)
    {
        return CsSignatureValidationResult::NoSignature;
    }
    CString reason;
    if (!CsXmlDSignaturePolicy::IsAcceptedElementForm(signature, element, reason))
    {
        return CsSignatureValidationResult::Invalid;
    }
    xmlAttrPtr id = CsXmlDSignaturePolicy::IdAttribute(element);
    xmlChar* value = xmlNodeListGetString(doc, id->children, 1);
    if (value == nullptr || (xmlGetID(doc, value) == nullptr && xmlAddID(nullptr, doc, value, id) == nullptr))
    {
        xmlFree(value);
        return CsSignatureValidationResult::Error;
    }
    xmlFree(value);
    if (!InitializeCryptoEngine())
    {
        return CsSignatureValidationResult::Error;
    }
    CsSignatureReport report;
    VerifyAccepted(signature, report, true);
    UninitializeCryptoEngine();
    return report.GetState();
}

long CsXmlDSignatureOpenSSLExecutor::GetEngineVerificationCount()
{
    return s_EngineVerifications.load();
}

bool CsXmlDSignatureOpenSSLExecutor::CheckForm(_xmlNode* signature, CsSignatureValidationResult::Reason& code,
                                               CString& detail)
{
    return CsXmlDSignaturePolicy::IsAcceptedForm(signature, code, detail);
}

int CsXmlDSignatureOpenSSLExecutor::RunVerification(_xmlNode* signature, _xmlSecKey* key,
                                                    CsXmlDSignatureEngine::Checks& checks)
{
    KeyHolder owned(key);
    DSigCtx ctx(xmlSecDSigCtxCreate(nullptr));
    if (!owned || !ctx || !CsXmlDSignatureEngine::ApplyVerification(ctx.get(), &checks))
    {
        return -1;
    }
    ctx->signKey = owned.release();
    const int ran = xmlSecDSigCtxVerify(ctx.get(), signature);
    ERR_clear_error();
    if (ran < 0)
    {
        return -1;
    }
    return ctx->status == xmlSecDSigStatusSucceeded ? 1 : 0;
}

void CsXmlDSignatureOpenSSLExecutor::VerifyAccepted(_xmlNode* signature, CsSignatureReport& report, bool element)
{
    // Counted before anything of xmlsec runs on the signature: a form the policy refuses never gets here.
    ++s_EngineVerifications;
    CsXmlDSignatureEngine::Checks checks;
    checks.pSignature = signature;
    checks.bElement = element;
    // XML Signature implies no order among the certificates of KeyInfo: the signer is the one whose key
    // verifies SignatureValue, wherever it stands. That test needs only the canonical SignedInfo; the engine's
    // verification, which digests every reference (the whole document), then runs once, with the signer's key,
    // or with the first certificate's key when none is the signer's, for the engine's own verdict.
    const std::vector<xmlNodePtr> certs = CsXmlDSignaturePolicy::FindCertificates(signature);
    if (certs.empty())
    {
        report.m_eState = CsSignatureValidationResult::Error;
        report.m_eReason = CsSignatureValidationResult::ReasonNoKey;
        return;
    }
    // Canonicalising SignedInfo through the engine visits every node of the document once, so a lone certificate,
    // the signer's or no one's, goes to the verification without it.
    std::string signedInfo;
    const bool canonical = certs.size() > 1 && CanonicalSignedInfo(signature, signedInfo, checks);
    KeyHolder first;
    CString firstText;
    std::vector<CString> matching;
    for (xmlNodePtr node : certs)
    {
        const CString text = CsXmlDSignaturePolicy::CertificateText(node);
        KeyHolder key = CertificateKey(text);
        if (!key)
        {
            continue;
        }
        if (canonical && SignatureValueMatches(signature, signedInfo, key.get(), checks))
        {
            matching.push_back(text);
        }
        if (!first)
        {
            first = std::move(key);
            firstText = text;
        }
    }
    if (!first)
    {
        report.m_eState = CsSignatureValidationResult::BadCertificate;
        return;
    }
    // KeyInfo is not signed: anyone may put a certificate of their own making beside the signer's, with the signer's
    // key in it and another name. Of the certificates whose key verifies, the one whose chain is trusted is the
    // signer's, wherever it stands.
    CString chosenText = matching.empty() ? firstText : matching.front();
    for (std::size_t i = 0; matching.size() > 1 && i < matching.size(); ++i)
    {
        if (IsChainTrustedAmong(matching[i], certs))
        {
            chosenText = matching[i];
            break;
        }
    }
    KeyHolder chosen = chosenText == firstText ? std::move(first) : CertificateKey(chosenText);
    const int result = RunVerification(signature, chosen.release(), checks);
    // A key the engine verified with is the signer's, found first or not.
    if (result == 1)
    {
        if (X509* certificate = CertContextFromBase64(chosenText))
        {
            report.m_Signer.LoadFromContext(certificate);
            X509_free(certificate);
        }
        report.m_eState = report.m_Signer.IsValidNow() ? CsSignatureValidationResult::Valid
                                                       : CsSignatureValidationResult::ValidCertificateExpired;
        return;
    }
    report.m_eState = result < 0 ? CsSignatureValidationResult::Error : CsSignatureValidationResult::Invalid;
}
