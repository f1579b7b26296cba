// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "isdoc/model/CsIDNonTaxedDeposit.h"

// A deposit paid before the invoice, with its tax-inclusive amount and VAT classification
// (ISDOC TaxedDeposit).
class FAKTURON_API CsIDTaxedDeposit : public CsIDNonTaxedDeposit
{
public:
    CsIDTaxedDeposit();
    // The copy gets its own amounts and classification.
    CsIDTaxedDeposit(const CsIDTaxedDeposit& other);
    ~CsIDTaxedDeposit() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CsAmountPtr GetTaxInclusiveAmount();
    // Marks the deposit changed even for an empty handle, which is otherwise ignored.
    void SetTaxInclusiveAmount(CsAmountPtr value);
    CsClassifiedTaxCategoryPtr GetClassifiedTaxCategory();
    // An empty handle is ignored.
    void SetClassifiedTaxCategory(CsClassifiedTaxCategoryPtr value);

private:
    CsAmountPtr m_hTaxInclusiveAmount;
    CsClassifiedTaxCategoryPtr m_hClassifiedTaxCategory;
};
