// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDTaxSubTotal.h"
#include "isdoc/model/CsIsDocBase.h"
#include "isdoc/model/CsTaxSubTotals.h"

// The tax recapitulation of a document (ISDOC TaxTotal): its subtotals per rate and the total tax.
class FAKTURON_API CsIDTaxTotal : public CsIsDocBase
{
public:
    CsIDTaxTotal();
    // The copy gets its own amount and its own list with copies of the subtotals.
    CsIDTaxTotal(const CsIDTaxTotal& other);
    ~CsIDTaxTotal() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    // The list itself: subtotals are added and removed through it.
    CsTaxSubTotalsPtr GetSubTotals();
    CsAmountPtr GetTaxTotalAmount();
    // An empty handle is ignored.
    void SetTaxTotalAmount(CsAmountPtr value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CsTaxSubTotalsPtr m_hSubTotals;
    CsAmountPtr m_hTaxTotalAmount;
};
