// SPDX-License-Identifier: MIT
#include "xml/CsXmlDSignature.h"

#include "common/CsFileUtils.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDSignatureOpenSSLExecutor.h"
#include "xml/detail/CsXmlDSignaturePolicy.h"

#include <libxml/tree.h>
#include <xmlsec/templates.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>

// Signs and verifies XML documents given as files or text. The public operations hold the XML
// layer, parse into an owned document and pass it to the private methods that work on the tree.
// Signing checks the signatures already there, appends a template to the root, has the executor
// fill it in, then serialises and verifies the result before the caller's file or text is
// replaced. Verification reuses the shared executor if a signing has created one and otherwise
// makes a temporary one. The layer must be started before parsing and outlive the document.
CsXmlDSignatureExecutorBase* CsXmlDSignature::m_pExecutorMSCNG = nullptr;
CsXmlDSignatureExecutorBase* CsXmlDSignature::m_pExecutorOpenSSL = nullptr;

namespace
{
// Freeing the document frees its whole tree, so node pointers taken from it must not outlive the
// holder.
struct DocFree
{
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocHolder = std::unique_ptr<xmlDoc, DocFree>;

// Holds one reference on the XML layer for the length of a public operation.
class LayerScope
{
public:
    // Declare it before any DocHolder in the same function: locals are destroyed in reverse order,
    // so the document is then freed while the layer is still up.
    LayerScope() : m_bStarted(CsLibXml2Layer::InitializeLibrary() != 0) {}
    ~LayerScope()
    {
        // Gives back only a reference that was really taken; an unmatched call would end the layer
        // for another user.
        if (m_bStarted)
        {
            CsLibXml2Layer::UninitializeLibrary();
        }
    }
    LayerScope(const LayerScope&) = delete;
    LayerScope& operator=(const LayerScope&) = delete;
    bool IsStarted() const { return m_bStarted; }

private:
    bool m_bStarted;
};

// Kept per thread, so signings in parallel do not overwrite each other's reason. SignDocumentX509
// clears it, then sets it when an existing signature forbids signing or the result does not
// verify.
thread_local CsSignatureValidationResult::Reason t_LastSigningReason = CsSignatureValidationResult::ReasonNone;

DocHolder ParseText(const CString& xml)
{
    return DocHolder(
        CsLibXml2Layer::ParseMemory(xml.GetString(), static_cast<std::size_t>(xml.GetLength()), CString()));
}

// The last ds:Signature child of the root: the template a signing has just appended.
xmlNodePtr LastRootSignature(xmlDocPtr doc)
{
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr found = nullptr;
    // Looks at direct children only and lets later matches win, which fits CreateSignatureTemplate
    // appending its node at the end of the root.
    for (xmlNodePtr child = root != nullptr ? root->children : nullptr; child != nullptr; child = child->next)
    {
        if (child->type == XML_ELEMENT_NODE && xmlSecCheckNodeName(child, xmlSecNodeSignature, xmlSecDSigNs))
        {
            found = child;
        }
    }
    return found;
}
} // namespace

int CsXmlDSignature::SignXmlFileX509(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert, const CString& path)
{
    if (!CsFileUtils::FileExists(path))
    {
        return 0;
    }
    LayerScope layer;
    if (!layer.IsStarted())
    {
        return 0;
    }
    DocHolder doc(CsLibXml2Layer::ParseFile(path));
    if (!doc || SignDocumentX509(doc.get(), cert, algorithm) != 1)
    {
        return 0;
    }
    // SaveToFile wants the address of a document pointer, so it gets a plain copy while the holder
    // keeps ownership. The path is written only after signing and verifying back have succeeded.
    xmlDocPtr raw = doc.get();
    return CsLibXml2Layer::SaveToFile(&raw, path);
}

int CsXmlDSignature::SignXmlMemoryX509(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert, CString& xml)
{
    return SignXmlMemoryX509(algorithm, cert, xml, FormExclusiveC14N);
}

int CsXmlDSignature::SignXmlMemoryX509(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert, CString& xml,
                                       TemplateForm form)
{
    LayerScope layer;
    if (!layer.IsStarted())
    {
        return 0;
    }
    DocHolder doc(ParseText(xml));
    if (!doc || SignDocumentX509(doc.get(), cert, algorithm, form) != 1)
    {
        return 0;
    }
    xmlDocPtr raw = doc.get();
    // Serialised into a separate string so that a failed save leaves the caller's text untouched.
    CString signedText;
    if (!CsLibXml2Layer::SaveToString(&raw, signedText))
    {
        return 0;
    }
    xml = signedText;
    return 1;
}

CsSignatureValidationResult::Reason CsXmlDSignature::GetLastSigningReason()
{
    return t_LastSigningReason;
}

CsSignatureReport CsXmlDSignature::VerifyXmlFileX509SignatureReport(const CString& path)
{
    CsSignatureReport report;
    if (!CsFileUtils::FileExists(path))
    {
        return report;
    }
    LayerScope layer;
    if (!layer.IsStarted())
    {
        return report;
    }
    DocHolder doc(CsLibXml2Layer::ParseFile(path));
    // A document that cannot be parsed gives the default report, just as a missing file or a layer
    // that did not start does.
    return doc ? VerifyX509SignatureReport(doc.get()) : report;
}

CsSignatureReport CsXmlDSignature::VerifyXmlMemoryX509SignatureReport(const CString& xml)
{
    CsSignatureReport report;
    LayerScope layer;
    if (!layer.IsStarted())
    {
        return report;
    }
    DocHolder doc(ParseText(xml));
    return doc ? VerifyX509SignatureReport(doc.get()) : report;
}

CsSignatureValidationResult::ValidationResult CsXmlDSignature::VerifyXmlFileX509Signature(const CString& path)
{
    if (!CsFileUtils::FileExists(path))
    {
        return CsSignatureValidationResult::Error;
    }
    LayerScope layer;
    if (!layer.IsStarted())
    {
        return CsSignatureValidationResult::Error;
    }
    DocHolder doc(CsLibXml2Layer::ParseFile(path));
    if (!doc)
    {
        return CsSignatureValidationResult::Error;
    }
    return VerifyX509Signature(doc.get());
}

CsSignatureValidationResult::ValidationResult CsXmlDSignature::VerifyXmlMemoryX509Signature(const CString& xml)
{
    LayerScope layer;
    if (!layer.IsStarted())
    {
        return CsSignatureValidationResult::Error;
    }
    DocHolder doc(ParseText(xml));
    if (!doc)
    {
        return CsSignatureValidationResult::Error;
    }
    return VerifyX509Signature(doc.get());
}

CsSignatureValidationResult::ValidationResult CsXmlDSignature::VerifyXmlMemoryX509ElementSignature(
    const CString& xml, const CString& elementNamespace, const CString& elementName)
{
    LayerScope layer;
    if (!layer.IsStarted())
    {
        return CsSignatureValidationResult::Error;
    }
    DocHolder doc(ParseText(xml));
    if (!doc)
    {
        return CsSignatureValidationResult::Error;
    }
    // The one element of that name: a second one (a copy wrapped elsewhere) makes the message invalid.
    xmlNodePtr element = nullptr;
    int count = 0;
    // Walks the tree in document order without recursion, so deep nesting uses no call stack. For
    // a root a holding b and d, with c inside b, it visits a, b, c, climbs from c to b, steps to
    // d, then climbs past the root until the node is null and the loop ends.
    for (xmlNodePtr node = xmlDocGetRootElement(doc.get()); node != nullptr;)
    {
        // An element without a namespace never matches, even when the namespace asked for is
        // empty.
        if (node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
            xmlStrEqual(node->name, BAD_CAST elementName.GetString()) &&
            xmlStrEqual(node->ns->href, BAD_CAST elementNamespace.GetString()))
        {
            // The walk goes on after a match, since count must reveal a second one.
            element = node;
            ++count;
        }
        // Only elements are descended into, so the children of other node kinds are not visited.
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr)
        {
            node = node->children;
            continue;
        }
        while (node != nullptr && node->next == nullptr)
        {
            node = node->parent;
        }
        if (node != nullptr)
        {
            node = node->next;
        }
    }
    // No match gives Invalid as well, whereas text that cannot be parsed gives Error above.
    if (count != 1)
    {
        return CsSignatureValidationResult::Invalid;
    }
    // Uses an executor of its own, so the call neither needs nor changes the shared one.
    CsXmlDSignatureOpenSSLExecutor executor;
    return executor.VerifyX509ElementSignature(doc.get(), CsXmlDSignaturePolicy::FindFirstSignature(doc.get()),
                                               element);
}

CsCertInfo CsXmlDSignature::GetX509FileSignatureCert(const CString& path)
{
    CsCertInfo info;
    if (!CsFileUtils::FileExists(path))
    {
        return info;
    }
    LayerScope layer;
    if (!layer.IsStarted())
    {
        return info;
    }
    DocHolder doc(CsLibXml2Layer::ParseFile(path));
    if (doc)
    {
        info = GetX509CertInfo(doc.get());
    }
    return info;
}

CsCertInfo CsXmlDSignature::GetX509MemorySignatureCert(const CString& xml)
{
    CsCertInfo info;
    LayerScope layer;
    if (!layer.IsStarted())
    {
        return info;
    }
    DocHolder doc(ParseText(xml));
    if (doc)
    {
        info = GetX509CertInfo(doc.get());
    }
    return info;
}

void CsXmlDSignature::Uninitialize()
{
    // Goes through the addresses of the static pointers so that each is null after its executor is
    // deleted. Verification then falls back to a temporary executor, and the next signing creates
    // a new shared one. The engine is ended first, while the executor still exists.
    for (CsXmlDSignatureExecutorBase** slot : {&m_pExecutorMSCNG, &m_pExecutorOpenSSL})
    {
        if (*slot != nullptr)
        {
            (*slot)->UninitializeCryptoEngine();
            delete *slot;
            *slot = nullptr;
        }
    }
}

int CsXmlDSignature::SignDocumentX509(_xmlDoc* doc, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm)
{
    return SignDocumentX509(doc, cert, algorithm, FormExclusiveC14N);
}

// Returns 1 with the signature left in doc, or 0 with the appended template taken out again. The
// steps depend on their order: existing signatures are examined before our own is added, and the
// signed tree is verified before success is reported.
int CsXmlDSignature::SignDocumentX509(_xmlDoc* doc, CsCertInfo cert, HashAlgorithm::HashAlgorithmEnum algorithm,
                                      TemplateForm form)
{
    t_LastSigningReason = CsSignatureValidationResult::ReasonNone;
    CsXmlDSignatureExecutorBase* executor = GetBestFitExecutor(algorithm, cert);
    if (executor == nullptr || doc == nullptr)
    {
        return 0;
    }
    // A signature whose digest covers the rest of the document (other signatures included) would no longer
    // verify once ours is added: such a document is refused rather than its signature broken or removed.
    for (xmlNodePtr existing : CsXmlDSignaturePolicy::FindAllSignatures(doc))
    {
        if (!CsXmlDSignaturePolicy::ToleratesFurtherSignatures(existing))
        {
            t_LastSigningReason = CsSignatureValidationResult::ReasonExistingSignature;
            return 0;
        }
    }
    // Returns directly because a failed CreateSignatureTemplate has already removed its own node.
    if (!AddSignatureNode(doc, algorithm, executor, form))
    {
        return 0;
    }
    // Both a failed signing and a result that does not verify fall through to the cleanup below;
    // only the second sets a reason.
    if (executor->Sign(doc, cert, algorithm) == 1)
    {
        if (VerifyWritten(doc))
        {
            return 1;
        }
        t_LastSigningReason = CsSignatureValidationResult::ReasonSignedNotVerified;
    }
    // A failed signing leaves no unsigned template behind in the caller's document.
    if (xmlNodePtr signature = LastRootSignature(doc))
    {
        // Unlinking must come first: xmlFreeNode does not detach the node, and the root would keep
        // a pointer to freed memory.
        xmlUnlinkNode(signature);
        xmlFreeNode(signature);
    }
    return 0;
}

CsSignatureValidationResult::ValidationResult CsXmlDSignature::VerifyX509Signature(_xmlDoc* doc)
{
    if (doc == nullptr)
    {
        return CsSignatureValidationResult::Error;
    }
    CsXmlDSignatureExecutorBase* executor = GetLastExecutor();
    // Declared outside the if so that the temporary executor lives until the verification call
    // below has returned.
    std::unique_ptr<CsXmlDSignatureExecutorBase> temporary;
    if (executor == nullptr)
    {
        temporary = std::make_unique<CsXmlDSignatureOpenSSLExecutor>();
        executor = temporary.get();
    }
    return executor->VerifyX509Signature(doc);
}

CsSignatureReport CsXmlDSignature::VerifyX509SignatureReport(_xmlDoc* doc)
{
    // The report is called on the OpenSSL executor type, so a shared executor of another type, or
    // none at all, gives null here and the temporary one is used.
    CsXmlDSignatureOpenSSLExecutor* shared = dynamic_cast<CsXmlDSignatureOpenSSLExecutor*>(GetLastExecutor());
    CsXmlDSignatureOpenSSLExecutor temporary;
    return (shared != nullptr ? shared : &temporary)->VerifyX509SignatureReport(doc);
}

CsCertInfo CsXmlDSignature::GetX509CertInfo(_xmlDoc* doc)
{
    // The signer is taken from the report whatever its verdict, so a record returned here does not
    // mean that the signature is valid.
    return VerifyX509SignatureReport(doc).GetSigner();
}

// Checks the serialised and reparsed text rather than the tree in memory, because a reader will
// compute the digests from that text and saving could change what they cover.
bool CsXmlDSignature::VerifyWritten(_xmlDoc* doc)
{
    xmlDocPtr raw = doc;
    CString text;
    if (!CsLibXml2Layer::SaveToString(&raw, text))
    {
        return false;
    }
    DocHolder written(ParseText(text));
    if (!written)
    {
        return false;
    }
    CsXmlDSignatureOpenSSLExecutor executor;
    const std::vector<xmlNodePtr> all = CsXmlDSignaturePolicy::FindAllSignatures(written.get());
    // The first signature may be an older one. If it does not verify in the written text, the
    // signing fails even when the new signature is good.
    if (all.empty() || !executor.VerifyX509SignatureReport(written.get(), all.front()).IsSignatureValid())
    {
        return false;
    }
    xmlNodePtr last = LastRootSignature(written.get());
    // With a single signature, last equals the first and is not verified twice. With one older
    // signature and ours, both are verified, the older one to show that the addition did not break
    // it.
    return last == nullptr || last == all.front() ||
           executor.VerifyX509SignatureReport(written.get(), last).IsSignatureValid();
}

CsXmlDSignatureExecutorBase* CsXmlDSignature::GetBestFitExecutor(HashAlgorithm::HashAlgorithmEnum algorithm,
                                                                 CsCertInfo cert)
{
    // Signing needs the private key, and MD5 is refused here, before a template is added to the
    // document.
    if (!cert.IsLoaded() || !cert.HasPrivateKey() || algorithm == HashAlgorithm::haMD5)
    {
        return nullptr;
    }
    if (m_pExecutorOpenSSL == nullptr)
    {
        // The unique_ptr owns the executor until its engine has started. If that fails, the
        // executor is destroyed and the static pointer stays null, so the next signing tries
        // again.
        auto executor = std::make_unique<CsXmlDSignatureOpenSSLExecutor>();
        if (!executor->InitializeCryptoEngine())
        {
            return nullptr;
        }
        m_pExecutorOpenSSL = executor.release();
    }
    return m_pExecutorOpenSSL;
}

_xmlNode* CsXmlDSignature::CreateSignatureTemplateNode(_xmlDoc* doc, HashAlgorithm::HashAlgorithmEnum algorithm,
                                                       CsXmlDSignatureExecutorBase* executor, CString uri)
{
    if (doc == nullptr || executor == nullptr || executor->GetDigestTransformationMethod(algorithm) == nullptr)
    {
        return nullptr;
    }
    xmlNodePtr signature = xmlSecTmplSignatureCreate(
        doc, xmlSecTransformExclC14NId, executor->GetSignatureTransformationMethod(HashAlgorithm::haSHA256), nullptr);
    if (signature == nullptr)
    {
        return nullptr;
    }
    xmlNodePtr reference = xmlSecTmplSignatureAddReference(
        signature, executor->GetDigestTransformationMethod(algorithm), nullptr, BAD_CAST uri.GetString(), nullptr);
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
    if (reference == nullptr || xmlSecTmplReferenceAddTransform(reference, xmlSecTransformExclC14NId) == nullptr ||
        keyInfo == nullptr || xmlSecTmplKeyInfoAddX509Data(keyInfo) == nullptr)
    {
        xmlFreeNode(signature);
        return nullptr;
    }
    return signature;
}

int CsXmlDSignature::AddSignatureNode(_xmlDoc* doc, HashAlgorithm::HashAlgorithmEnum algorithm,
                                      CsXmlDSignatureExecutorBase* executor, TemplateForm form)
{
    // Always a template of our own: a ds:Signature that came with the input (perhaps with transforms of
    // someone else's choosing) is never signed as it stands.
    return CreateSignatureTemplate(doc, algorithm, executor, form);
}

// Builds the signature skeleton under the root, with empty places for the digest, signature value
// and certificate that signing fills in. On failure the document is left without the new node.
int CsXmlDSignature::CreateSignatureTemplate(_xmlDoc* doc, HashAlgorithm::HashAlgorithmEnum algorithm,
                                             CsXmlDSignatureExecutorBase* executor, TemplateForm form)
{
    xmlNodePtr root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    // The executor's method lookups can give null for an algorithm; testing both here stops before
    // the tree is touched.
    if (root == nullptr || executor == nullptr || executor->GetDigestTransformationMethod(algorithm) == nullptr ||
        executor->GetSignatureTransformationMethod(algorithm) == nullptr)
    {
        return 0;
    }
    // The form decides two things: how SignedInfo is canonicalised, and whether the reference gets
    // the XPath filter. Neither form adds a canonicalisation transform to the reference itself.
    const bool xpathForm = form == FormIsdocXPath;
    xmlNodePtr signature =
        xmlSecTmplSignatureCreate(doc, xpathForm ? xmlSecTransformInclC14NId : xmlSecTransformExclC14NId,
                                  executor->GetSignatureTransformationMethod(algorithm), nullptr);
    if (signature == nullptr)
    {
        return 0;
    }
    // From here the document owns the node, so failures below must unlink it before freeing it.
    // Being the last child is what lets LastRootSignature find it.
    xmlAddChild(root, signature);
    // The empty URI refers to the whole document that contains the signature.
    xmlNodePtr reference = xmlSecTmplSignatureAddReference(
        signature, executor->GetDigestTransformationMethod(algorithm), nullptr, BAD_CAST "", nullptr);
    // The enveloped transform leaves this signature out of its own digest; without it, writing the
    // digest and signature values would change the data they cover.
    bool ok = reference != nullptr && xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId) != nullptr;
    if (ok && xpathForm)
    {
        // Pairs of prefix and namespace URI, ended by null. They bind the dsig prefix used in the
        // expression below, whatever prefixes the document itself uses.
        const xmlChar* namespaces[] = {BAD_CAST "dsig", xmlSecDSigNs, nullptr};
        xmlNodePtr filter = xmlSecTmplReferenceAddTransform(reference, xmlSecTransformXPathId);
        // The expression is false for a ds:Signature element and everything inside it, so those
        // nodes drop out of the digest. A second signature added later therefore leaves the digest
        // of the first unchanged.
        ok = filter != nullptr &&
             xmlSecTmplTransformAddXPath(filter, BAD_CAST "not(ancestor-or-self::dsig:Signature)", namespaces) >= 0;
    }
    // An earlier failure gives a null keyInfo, which makes ok false again on the next line, so one
    // test covers all the steps.
    xmlNodePtr keyInfo = ok ? xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr) : nullptr;
    // The empty X509Data tells xmlsec to write the signing certificate there, where verification
    // can find it.
    ok = keyInfo != nullptr && xmlSecTmplKeyInfoAddX509Data(keyInfo) != nullptr;
    if (!ok)
    {
        // No half-built template stays in the document.
        xmlUnlinkNode(signature);
        xmlFreeNode(signature);
        return 0;
    }
    return 1;
}

CsXmlDSignatureExecutorBase* CsXmlDSignature::GetLastExecutor()
{
    // Null until a signing has created the shared executor and again after Uninitialize, so
    // callers need a fallback.
    return m_pExecutorMSCNG != nullptr ? m_pExecutorMSCNG : m_pExecutorOpenSSL;
}
