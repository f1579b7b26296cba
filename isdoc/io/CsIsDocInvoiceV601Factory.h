// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocInvoiceV531Factory.h"

// The filler factory of ISDOC 6.0.1: the 6.0.1 schema, the ISDOC 6 namespace and the fillers whose form changed in it;
// everything else as in CsIsDocInvoiceV531Factory.
class FAKTURON_API CsIsDocInvoiceV601Factory : public CsIsDocInvoiceV531Factory
{
public:
    explicit CsIsDocInvoiceV601Factory(const CsISDOCVersion& version);
    ~CsIsDocInvoiceV601Factory() override;

    int GetValidatationSchemaIdentifier() override;
    CString GetSelectionNamespace() override;
    CString GetDocumentNamespace() override;
    // Packages of ISDOC 6 name their main document in "manifest.xml".
    CString GenerateManifestFileAndGetTmpPath(const CsIsdocManifestData& data) override;
    CsIsDocFillerPtr GetInvoiceFiller() override;
    CsIsDocFillerPtr GetOrderReferenceFiller() override;
    CsIsDocFillerPtr GetDeliveryReferenceFiller() override;
    CsIsDocFillerPtr GetOriginalDocReferenceFiller() override;
    CsIsDocFillerPtr GetTaxSubTotalFiller() override;
    CsIsDocFillerPtr GetOrderReferenceExFiller() override;
    CsIsDocFillerPtr GetDeliveryReferenceExFiller() override;
    CsIsDocFillerPtr GetOriginalDocReferenceExFiller() override;
};
