// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDTaxCategory.h"
#include "isdoc/model/CsIsDocBase.h"

// One line of the tax recapitulation (ISDOC TaxSubTotal): the amounts of one tax rate. The Claimed
// amounts hold the ISDOC elements named AlreadyClaimed..., the Diff amounts those named Difference....
class FAKTURON_API CsIDTaxSubTotal : public CsIsDocBase
{
public:
    CsIDTaxSubTotal();
    // The copy gets its own amounts and tax category.
    CsIDTaxSubTotal(const CsIDTaxSubTotal& other);
    ~CsIDTaxSubTotal() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    // The setters ignore an empty handle.
    CsAmountPtr GetTaxableAmount();
    void SetTaxableAmount(CsAmountPtr value);
    CsAmountPtr GetTaxInclusiveAmount();
    void SetTaxInclusiveAmount(CsAmountPtr value);
    CsAmountPtr GetTaxAmount();
    void SetTaxAmount(CsAmountPtr value);
    CsAmountPtr GetClaimedTaxableAmount();
    void SetClaimedTaxableAmount(CsAmountPtr value);
    CsAmountPtr GetClaimedTaxAmount();
    void SetClaimedTaxAmount(CsAmountPtr value);
    CsAmountPtr GetClaimedTaxInclAmount();
    void SetClaimedTaxInclAmount(CsAmountPtr value);
    CsAmountPtr GetDiffTaxableAmount();
    void SetDiffTaxableAmount(CsAmountPtr value);
    CsAmountPtr GetDiffTaxAmount();
    void SetDiffTaxAmount(CsAmountPtr value);
    CsAmountPtr GetDiffTaxInclAmount();
    void SetDiffTaxInclAmount(CsAmountPtr value);
    CsTaxCategoryPtr GetTaxCategory() const;
    void SetTaxCategory(CsTaxCategoryPtr value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;
    virtual void SetChildParentHierarchy();

private:
    void SetAmount(CsAmountPtr& field, const CsAmountPtr& value);

    CsAmountPtr m_hTaxableAmount;
    CsAmountPtr m_hTaxInclusiveAmount;
    CsAmountPtr m_hTaxAmount;
    CsAmountPtr m_hClaimedTaxableAmount;
    CsAmountPtr m_hClaimedTaxAmount;
    CsAmountPtr m_hClaimedTaxInclAmount;
    CsAmountPtr m_hDiffTaxableAmount;
    CsAmountPtr m_hDiffTaxAmount;
    CsAmountPtr m_hDiffTaxInclAmount;
    CsTaxCategoryPtr m_hTaxCategory;
};
