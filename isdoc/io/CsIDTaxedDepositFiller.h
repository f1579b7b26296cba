// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDNonTaxedDepositFiller.h"

// One entry of the invoice's "TaxedDeposits" list: identifier, variable symbol, the taxable and the
// tax-inclusive deposit amounts and the deposit's VAT classification. Its rule is the "Curr" rule of both
// amounts, under the path .../TaxedDeposit.
class FAKTURON_API CsIDTaxedDepositFiller : public CsIDNonTaxedDepositFiller
{
public:
    CsIDTaxedDepositFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
    CString GetElementName() override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
