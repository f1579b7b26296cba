// SPDX-License-Identifier: MIT
// The document's signature members; the work lies in CsXmlDSignature.
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlAttribute.h"
#include "xml/CsXmlDSignature.h"
#include "xml/CsXmlDSignatureExecutorBase.h"
#include "xml/CsXmlDoc.h"

#include <libxml/tree.h>

namespace
{
// Signing works on a copy: the copy gets a fresh tree prepared as for a save, that tree is signed,
// and the copy is returned while the original keeps its own. A failed step yields a null handle,
// made here through the pointer constructor because a default-constructed handle would hold a new
// empty document. The read-only members hand the tree straight to the signature code.
CsXmlDocPtr NoDocument()
{
    return CsXmlDocPtr(static_cast<CsXmlDoc*>(nullptr));
}
} // namespace

CsCertInfo CsXmlDoc::GetX509CertInfo()
{
    return CsXmlDSignature::GetX509CertInfo(m_pDoc);
}

CsSignatureValidationResult::ValidationResult CsXmlDoc::ValidateX509Signature()
{
    return CsXmlDSignature::VerifyX509Signature(m_pDoc);
}

CsSignatureReport CsXmlDoc::ValidateX509SignatureReport()
{
    return CsXmlDSignature::VerifyX509SignatureReport(m_pDoc);
}

CsXmlDocPtr CsXmlDoc::SignX509(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert)
{
    if (m_pDoc == nullptr)
    {
        return NoDocument();
    }
    CsXmlDocPtr copy = Copy(1);
    // The tree that came with the copy is dropped before the next line overwrites its pointer, or
    // it would leak.
    copy->EnsureDocDestroyed();
    copy->m_pDoc = PrepareDocumentForSave(m_pDoc, m_bIndent);
    if (copy->m_pDoc == nullptr || CsXmlDSignature::SignDocumentX509(copy->m_pDoc, cert, algorithm) != 1)
    {
        return NoDocument();
    }
    return copy;
}

CsXmlDocPtr CsXmlDoc::SignX509Part(HashAlgorithm::HashAlgorithmEnum algorithm, CsCertInfo cert, CsXmlNodePtr part,
                                   CsXmlAttributePtr idAttribute)
{
    if (m_pDoc == nullptr || !part || !idAttribute)
    {
        return NoDocument();
    }
    CsXmlDocPtr copy = Copy(1);
    copy->EnsureDocDestroyed();
    copy->m_pDoc = PrepareDocumentForSave(m_pDoc, m_bIndent);
    // The signature node is appended through the node interface below, so the copy has to accept
    // changes even if the original is read-only.
    copy->SetReadOnly(0);
    CsXmlDSignatureExecutorBase* executor = CsXmlDSignature::GetBestFitExecutor(algorithm, cert);
    if (copy->m_pDoc == nullptr || executor == nullptr)
    {
        return NoDocument();
    }
    // A same-document reference: an attribute value of part1 gives #part1.
    const CString uri = "#" + idAttribute->GetText().m_Value;
    _xmlNode* templateNode = CsXmlDSignature::CreateSignatureTemplateNode(copy->m_pDoc, algorithm, executor, uri);
    if (templateNode == nullptr)
    {
        return NoDocument();
    }
    CsXmlNodePtr signature = CsLibXml2Layer::CreateNode(templateNode, copy.Ptr());
    // Both node paths may use prefixes, so the namespaces of both nodes are added before either
    // path is looked up in the copy.
    copy->SetSelectionNamespace(copy->GetSelectionNamespaces() + " " + part->GetCurrentNS() + " " +
                                idAttribute->GetCurrentNS());
    // The nodes passed in belong to the caller's tree. Their paths find the counterparts in the
    // copy, so the changes land there.
    CsXmlNodePtr target = copy->SelectNode(part->GetNodePath());
    if (!target)
    {
        return NoDocument();
    }
    target->AppendChild(signature);
    CsXmlNodePtr attribute = copy->SelectNode(idAttribute->GetNodePath());
    if (!attribute)
    {
        return NoDocument();
    }
    // The reference in the template names this attribute's value, which resolves only to an
    // attribute known as an ID. This must therefore come before signing.
    CsXmlAttributePtr(attribute)->RegisterAsId();
    // The template is already in place: the executor signs it as it stands.
    if (executor->Sign(copy->m_pDoc, cert, algorithm) != 1)
    {
        return NoDocument();
    }
    return copy;
}
