// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIsDocBase.h"

// The totals of a document (ISDOC LegalMonetaryTotal). Each setter is an overload of its getter's
// name that takes the new amount, and the accessors of the tax-inclusive difference are spelled
// GetDiffTaxInxlusiveAmount: these names are the library's published interface.
class FAKTURON_API CsIDLegalMonetaryTotal : public CsIsDocBase
{
public:
    CsIDLegalMonetaryTotal();
    // The copy gets its own amounts.
    CsIDLegalMonetaryTotal(const CsIDLegalMonetaryTotal& other);
    ~CsIDLegalMonetaryTotal() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    // The overloads taking a handle store it; an empty handle is ignored.
    CsAmountPtr GetTaxExclusiveAmount();
    void GetTaxExclusiveAmount(CsAmountPtr value);
    CsAmountPtr GetTaxInclusiveAmount();
    void GetTaxInclusiveAmount(CsAmountPtr value);
    CsAmountPtr GetClaimedTaxExclusiveAmount();
    void GetClaimedTaxExclusiveAmount(CsAmountPtr value);
    CsAmountPtr GetClaimedTaxInclusiveAmount();
    void GetClaimedTaxInclusiveAmount(CsAmountPtr value);
    CsAmountPtr GetDiffTaxExclusiveAmount();
    void GetDiffTaxExclusiveAmount(CsAmountPtr value);
    CsAmountPtr GetDiffTaxInxlusiveAmount();
    void GetDiffTaxInxlusiveAmount(CsAmountPtr value);
    CsAmountPtr GetPayableRoundingAmount();
    void GetPayableRoundingAmount(CsAmountPtr value);
    CsAmountPtr GetPaidDepositsAmount();
    void GetPaidDepositsAmount(CsAmountPtr value);
    CsAmountPtr GetPayableAmount();
    void GetPayableAmount(CsAmountPtr value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;
    virtual void SetChildParentHierarchy();

private:
    void SetAmount(CsAmountPtr& field, const CsAmountPtr& value);

    CsAmountPtr m_hTaxExclusiveAmount;
    CsAmountPtr m_hTaxInclusiveAmount;
    CsAmountPtr m_hClaimedTaxExclusiveAmount;
    CsAmountPtr m_hClaimedTaxInclusiveAmount;
    CsAmountPtr m_hDiffTaxExclusiveAmount;
    CsAmountPtr m_hDiffTaxInclusiveAmount;
    CsAmountPtr m_hPayableRoundingAmount;
    CsAmountPtr m_hPaidDepositsAmount;
    CsAmountPtr m_hPayableAmount;
};
