// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

// The invoice's VAT recapitulation ("TaxTotal"): its "TaxSubTotal" list, handed entry by entry to the
// subtotal filler, and the total tax amount. Selects the invoice's element itself, and creates it as the
// root's last child when writing. Its rule checks the total tax amount and every subtotal.
class FAKTURON_API CsIDTaxTotalFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDTaxTotalFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    CsXmlNodePtr CreateElement() override;
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
    CsXmlNodePtr SelectElement() override;
    CString GetElementName() override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
