// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDNonTaxedDeposit;

// One entry of the invoice's "NonTaxedDeposits" list: identifier, variable symbol and the deposit amount.
// Reads the "NonTaxedDeposit" element its parent hands it; writes a new one under the list element its
// parent hands it. No business rules.
class FAKTURON_API CsIDNonTaxedDepositFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDNonTaxedDepositFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;

    // The rows both deposit kinds share: "ID" and "VariableSymbol".
    void FillIdentification(CsIDNonTaxedDeposit* deposit, CsXmlNodePtr& node);
    void SaveIdentification(CsIDNonTaxedDeposit* deposit, CsXmlNodePtr& element);
};
