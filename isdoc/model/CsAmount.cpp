// SPDX-License-Identifier: MIT
#include "isdoc/model/CsAmount.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Holds one amount as two exact decimals and a foreign-currency flag, each with a plain getter and
// setter. The three values are independent: setting one neither converts nor checks another. Each
// setter calls SetDirty without comparing old and new, so storing an equal value counts as a
// change too.
CsAmount::CsAmount() = default;

CsAmount::CsAmount(const CsAmount& other)
    : CsIsDocBase(other), m_decForeignAmount(other.m_decForeignAmount), m_decLocalAmount(other.m_decLocalAmount),
      m_iIsForeignCurrency(other.m_iIsForeignCurrency)
{
}

CsAmount::~CsAmount() = default;

CsIsDocFillerPtr CsAmount::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetAmountFiller);
}

int CsAmount::GetFragmentType()
{
    return IsDocTypes::Amount;
}

int CsAmount::IsAssignableTo(CsIsDocBase*)
{
    // The parent isn't looked at, so even a null one is accepted.
    return 1;
}

Decimal CsAmount::GetForeignAmount()
{
    return m_decForeignAmount;
}

void CsAmount::SetForeignAmount(Decimal value)
{
    SetDirty();
    m_decForeignAmount = value;
}

Decimal CsAmount::GetLocalAmount()
{
    return m_decLocalAmount;
}

void CsAmount::SetLocalAmount(Decimal value)
{
    SetDirty();
    m_decLocalAmount = value;
}

int CsAmount::IsForeignCurrency()
{
    return m_iIsForeignCurrency;
}

void CsAmount::SetIsForeignCurrency(int value)
{
    SetDirty();
    m_iIsForeignCurrency = value;
}
