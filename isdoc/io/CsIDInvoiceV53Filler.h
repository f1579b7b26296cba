// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDInvoiceV523Filler.h"

// ISDOC 5.3 and 5.3.1: "VATApplicable" and "ElectronicPossibilityAgreementReference" after "TaxPointDate";
// the original-document references may also be the list "OriginalDocumentReferences".
class FAKTURON_API CsIDInvoiceV53Filler : public CsIDInvoiceV523Filler
{
public:
    CsIDInvoiceV53Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    void FillHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    void SaveHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    // Reads the single element or the list form; writes one reference as the single element and several
    // as the list, so that every reference read is written back.
    void FillOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    void SaveOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    virtual void FillVATApplicable(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveVATApplicable(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillElectronicPossibilityAgreementReference(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveElectronicPossibilityAgreementReference(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
};
