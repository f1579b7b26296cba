// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDNonTaxedDeposit.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Keeps a deposit's two strings and its amount, which is a child part with a parent link. Both
// constructors make the new deposit the amount's parent, and SetAmount goes through SetChildPart,
// whereas the string setters call SetDirty and store directly. GetAmount hands out the handle, not
// a clone.
CsIDNonTaxedDeposit::CsIDNonTaxedDeposit()
{
    SetParent(m_hAmount.Ptr());
}

CsIDNonTaxedDeposit::CsIDNonTaxedDeposit(const CsIDNonTaxedDeposit& other)
    : CsIsDocBase(other), m_strId(other.m_strId), m_strVariableSymbol(other.m_strVariableSymbol),
      m_hAmount(other.m_hAmount.Clone())
{
    // The clone above matters here: with a shared amount, this call would take the source's amount
    // away from its deposit.
    SetParent(m_hAmount.Ptr());
}

CsIDNonTaxedDeposit::~CsIDNonTaxedDeposit() = default;

CsIsDocFillerPtr CsIDNonTaxedDeposit::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetNonTaxedDepositFiller);
}

int CsIDNonTaxedDeposit::GetFragmentType()
{
    return IsDocTypes::NonTaxedDeposit;
}

int CsIDNonTaxedDeposit::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}

CString CsIDNonTaxedDeposit::GetId()
{
    return m_strId;
}

void CsIDNonTaxedDeposit::SetId(CString value)
{
    SetDirty();
    m_strId = value;
}

CString CsIDNonTaxedDeposit::GetVariableSymbol()
{
    return m_strVariableSymbol;
}

void CsIDNonTaxedDeposit::SetVariableSymbol(CString value)
{
    SetDirty();
    m_strVariableSymbol = value;
}

CsAmountPtr CsIDNonTaxedDeposit::GetAmount()
{
    return m_hAmount;
}

void CsIDNonTaxedDeposit::SetAmount(CsAmountPtr value)
{
    SetChildPart(m_hAmount, value);
}
