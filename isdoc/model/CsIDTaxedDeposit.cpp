// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDTaxedDeposit.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Builds and copies the two parts of a taxed deposit and supplies the filler for its kind. Both
// constructors attach the parts to this object, because a part finds the owner document and its
// factory only through its parent. The setters replace a part through SetChildPart, which asks the
// new part's attach rule before storing it.
CsIDTaxedDeposit::CsIDTaxedDeposit()
{
    SetParent(m_hTaxInclusiveAmount.Ptr());
    SetParent(m_hClassifiedTaxCategory.Ptr());
}

CsIDTaxedDeposit::CsIDTaxedDeposit(const CsIDTaxedDeposit& other)
    : CsIDNonTaxedDeposit(other), m_hTaxInclusiveAmount(other.m_hTaxInclusiveAmount.Clone()),
      m_hClassifiedTaxCategory(other.m_hClassifiedTaxCategory.Clone())
{
    // The clones must name this copy as their parent, not the deposit they were cloned from.
    SetParent(m_hTaxInclusiveAmount.Ptr());
    SetParent(m_hClassifiedTaxCategory.Ptr());
}

CsIDTaxedDeposit::~CsIDTaxedDeposit() = default;

CsIsDocFillerPtr CsIDTaxedDeposit::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetTaxedDepositFiller);
}

int CsIDTaxedDeposit::GetFragmentType()
{
    return IsDocTypes::TaxedDeposit;
}

CsAmountPtr CsIDTaxedDeposit::GetTaxInclusiveAmount()
{
    return m_hTaxInclusiveAmount;
}

void CsIDTaxedDeposit::SetTaxInclusiveAmount(CsAmountPtr value)
{
    SetDirty();
    SetChildPart(m_hTaxInclusiveAmount, value);
}

CsClassifiedTaxCategoryPtr CsIDTaxedDeposit::GetClassifiedTaxCategory()
{
    return m_hClassifiedTaxCategory;
}

void CsIDTaxedDeposit::SetClassifiedTaxCategory(CsClassifiedTaxCategoryPtr value)
{
    SetChildPart(m_hClassifiedTaxCategory, value);
}
