// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDTaxTotal.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Ties a list of tax subtotals to one total amount, both linked to this object as their parent.
// The total is a stored value and is not summed from the list, so changing a subtotal does not
// update it.
CsIDTaxTotal::CsIDTaxTotal()
{
    SetParent(m_hTaxTotalAmount.Ptr());
    m_hSubTotals->SetParent(this);
}

CsIDTaxTotal::CsIDTaxTotal(const CsIDTaxTotal& other)
    : CsIsDocBase(other), m_hSubTotals(CopyListOwnedBy(other.m_hSubTotals, this)),
      m_hTaxTotalAmount(other.m_hTaxTotalAmount.Clone())
{
    // Only the amount needs linking here, as the list copy was given its owner in the initializer.
    SetParent(m_hTaxTotalAmount.Ptr());
}

CsIDTaxTotal::~CsIDTaxTotal() = default;

CsIsDocFillerPtr CsIDTaxTotal::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetTaxTotalFiller);
}

int CsIDTaxTotal::GetFragmentType()
{
    return IsDocTypes::TaxTotal;
}

int CsIDTaxTotal::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}

CsTaxSubTotalsPtr CsIDTaxTotal::GetSubTotals()
{
    return m_hSubTotals;
}

CsAmountPtr CsIDTaxTotal::GetTaxTotalAmount()
{
    return m_hTaxTotalAmount;
}

void CsIDTaxTotal::SetTaxTotalAmount(CsAmountPtr value)
{
    SetChildPart(m_hTaxTotalAmount, value);
}
