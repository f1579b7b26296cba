// SPDX-License-Identifier: MIT
// Recognition records and rules: what a parsed document is, and whether this library supports it.
#include "isdoc/io/CsIsDocDocumentRecognitier.h"

#include "isdoc/model/CsIsDocAdvanceInvoice.h"
#include "isdoc/model/CsIsDocCreditNote.h"
#include "isdoc/model/CsIsDocCreditNoteTaxtableAdvanceNote.h"
#include "isdoc/model/CsIsDocDebitNote.h"
#include "isdoc/model/CsIsDocInvoice.h"
#include "isdoc/model/CsIsDocTaxableAdvancePaymentNote.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"

// Classifies a parsed document by its root element, declared version and document type, and
// decides whether the library can handle that combination. RecognizeDocumentType resets the
// caller's detail and sets kind and version first, because RecognizeInvoiceSubType ends in a
// support check that reads the version. CreateDocument runs the check again before it picks the
// model class, so a detail changed in between is judged as it now stands. Results travel in the
// detail, but recognition also leaves its last selection namespace set on the document.
void CsIsDocDocumentRecognitier::RecognizeDocumentType(CsXmlDocPtr document, IsDocDocumentDetail* detail)
{
    if (detail == nullptr)
    {
        return;
    }
    detail->Init();
    if (!document.Ptr())
    {
        return;
    }
    CsXmlNodePtr root = document->GetDocumentRootElement();
    if (!root.Ptr() || root->GetNodeName() != "Invoice")
    {
        return;
    }
    // Provisional: RecognizeInvoiceSubType resets the detail again when it finds no document type.
    detail->m_iDocumentKind = IsDocDocumentTypes::Invoice;
    // A document that does not declare its version is read as the first ISDOC version; a declared text that
    // is no version number stays malformed and is supported by no factory.
    if (root->SelectNode("@version").Ptr() != nullptr)
    {
        detail->m_Version.FromString(root->GetText("@version").m_Value);
    }
    RecognizeInvoiceSubType(document, detail);
}

void CsIsDocDocumentRecognitier::RecognizeInvoiceSubType(CsXmlDocPtr document, IsDocDocumentDetail* detail)
{
    // Each "%" becomes the prefix and a colon, so with a prefix "p" the path would read
    // "/p:Invoice/p:DocumentType".
    const CString xpath = FormatXPathWithPrefix("/%Invoice/%DocumentType",
                                                CsQvnISDOCConstants::ISDOC_INVOICE_SELECTION_NAMESPACE_PREFIX);
    for (const CString& selection : {CsQvnISDOCConstants::ISDOC_INVOICE_SELECTION_NAMESPACE,
                                     CsQvnISDOCConstants::ISDOC_INVOICE_SELECTION_NAMESPACE_6})
    {
        // The prefix in the path is resolved through this setting, so it has to be in place before
        // SelectNode.
        document->SetSelectionNamespace(selection);
        // The type is read from the element found rather than by a second search of the whole document.
        if (CsXmlNodePtr type = document->SelectNode(xpath); type.Ptr() != nullptr)
        {
            // The number is stored unchecked. A value outside 1 to 6 still counts as recognised,
            // but the support check turns it down.
            detail->m_iDocumentType = type->GetInt().m_Value;
            CheckInvoiceSupport(detail);
            return;
        }
    }
    // Drops the kind and version already set, so a document without a type does not pass for an
    // invoice.
    detail->Init();
}

int CsIsDocDocumentRecognitier::CheckSupport(IsDocDocumentDetail* detail)
{
    if (detail == nullptr)
    {
        return 0;
    }
    if (detail->m_iDocumentKind != IsDocDocumentTypes::Invoice)
    {
        detail->m_bSupported = 0;
        return 0;
    }
    return CheckInvoiceSupport(detail);
}

// Versions must match exactly: 5.2.3 is accepted, while 6.0.0 is refused although 6.0.1 is listed.
// The kind is not looked at here; CheckSupport tests it first.
int CsIsDocDocumentRecognitier::CheckInvoiceSupport(IsDocDocumentDetail* detail)
{
    if (detail == nullptr)
    {
        return 0;
    }
    CsList<CsISDOCVersion> versions;
    GetInvoiceSupportedVersionsArray(&versions);
    int supported = 0;
    for (const CsISDOCVersion& version : versions)
    {
        if (version == detail->m_Version)
        {
            supported = 1;
            break;
        }
    }
    // The range mirrors the cases of CreateInvoice, so a new type has to be added in both places.
    // Version 5.3.1 with type 7 passes the loop and is refused here.
    if (supported && (detail->m_iDocumentType < 1 || detail->m_iDocumentType > 6))
    {
        supported = 0;
    }
    detail->m_bSupported = supported;
    return supported;
}

CsIsDocDocumentPtr CsIsDocDocumentRecognitier::CreateDocument(IsDocDocumentDetail& detail)
{
    if (!CheckSupport(&detail) || detail.m_iDocumentKind != IsDocDocumentTypes::Invoice)
    {
        return CsIsDocDocumentPtr();
    }
    return CreateInvoice(detail);
}

// CreateDocument lets through only types 1 to 6, so the null default is not reached from there.
CsIsDocDocumentPtr CsIsDocDocumentRecognitier::CreateInvoice(IsDocDocumentDetail detail)
{
    switch (detail.m_iDocumentType)
    {
    case 1:
        return CsIsDocDocumentPtr(new CsIsDocInvoice());
    case 2:
        return CsIsDocDocumentPtr(new CsIsDocCreditNote());
    case 3:
        return CsIsDocDocumentPtr(new CsIsDocDebitNote());
    case 4:
        return CsIsDocDocumentPtr(new CsIsDocAdvanceInvoice());
    case 5:
        return CsIsDocDocumentPtr(new CsIsDocTaxableAdvancePaymentNote());
    case 6:
        return CsIsDocDocumentPtr(new CsIsDocCreditNoteTaxtableAdvanceNote());
    default:
        return CsIsDocDocumentPtr();
    }
}

void CsIsDocDocumentRecognitier::GetSupportedVersionsArray(CsList<CsISDOCVersion>* versions,
                                                           IsDocDocumentDetail* detail)
{
    if (versions == nullptr || detail == nullptr)
    {
        return;
    }
    GetSupportedVersionsArray(versions, static_cast<IsDocDocumentTypes::Document>(detail->m_iDocumentKind));
}

void CsIsDocDocumentRecognitier::GetSupportedVersionsArray(CsList<CsISDOCVersion>* versions,
                                                           IsDocDocumentTypes::Document kind)
{
    if (versions == nullptr)
    {
        return;
    }
    // Cleared before the kind is tested, so a kind other than Invoice gives an empty list, not the
    // caller's old entries.
    versions->RemoveAll();
    if (kind == IsDocDocumentTypes::Invoice)
    {
        GetInvoiceSupportedVersionsArray(versions);
    }
}

// GetInvoiceFactory needs a branch for each version listed here. Without one the version would
// count as supported but get a null factory, and its package would never be complete.
void CsIsDocDocumentRecognitier::GetInvoiceSupportedVersionsArray(CsList<CsISDOCVersion>* versions)
{
    versions->RemoveAll();
    versions->Add(CsISDOCVersion(5, 1, 0));
    versions->Add(CsISDOCVersion(5, 2, 0));
    versions->Add(CsISDOCVersion(5, 2, 1));
    versions->Add(CsISDOCVersion(5, 2, 2));
    versions->Add(CsISDOCVersion(5, 2, 3));
    versions->Add(CsISDOCVersion(5, 3, 0));
    versions->Add(CsISDOCVersion(5, 3, 1));
    versions->Add(CsISDOCVersion(6, 0, 1));
    versions->Add(CsISDOCVersion(6, 0, 2));
}

IsDocDocumentDetail CsIsDocDocumentRecognitier::CreateDetail()
{
    IsDocDocumentDetail detail;
    detail.Init();
    return detail;
}

CString CsIsDocDocumentRecognitier::FormatXPathWithPrefix(const CString& xpathTemplate, const CString& alias)
{
    CString result = xpathTemplate;
    // The joined temporary lives until the end of this statement, so the pointer taken from it
    // stays valid during Replace.
    result.Replace("%", alias.IsEmpty() ? "" : (alias + ":").GetString());
    return result;
}
