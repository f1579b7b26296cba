// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDLocalReverseCharge.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Keeps a code, a quantity and a unit code, and routes their resetting and copying through two
// helpers. The default constructor runs Init, while the copy constructor and the assignment both
// run Copy, so a new field belongs in both helpers. The setters call SetDirty before they store;
// Init and Copy do not.
CsIDLocalReverseCharge::CsIDLocalReverseCharge()
{
    Init();
}

CsIDLocalReverseCharge::CsIDLocalReverseCharge(const CsIDLocalReverseCharge& other) : CsIsDocBase(other)
{
    Copy(other);
}

CsIDLocalReverseCharge::~CsIDLocalReverseCharge() = default;

// Only Copy runs here and the base assignment is not called, which is what leaves the parent link
// and the flags alone.
CsIDLocalReverseCharge& CsIDLocalReverseCharge::operator=(const CsIDLocalReverseCharge& other)
{
    if (this != &other)
    {
        Copy(other);
    }
    return *this;
}

void CsIDLocalReverseCharge::Init()
{
    m_strCode.Empty();
    m_decQuantity = Decimal();
    m_strUnitCode.Empty();
}

void CsIDLocalReverseCharge::Copy(const CsIDLocalReverseCharge& other)
{
    m_strCode = other.m_strCode;
    m_decQuantity = other.m_decQuantity;
    m_strUnitCode = other.m_strUnitCode;
}

CsIsDocFillerPtr CsIDLocalReverseCharge::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetLocalReverseChargeFiller);
}

int CsIDLocalReverseCharge::GetFragmentType()
{
    return IsDocTypes::LocalReverseCharge;
}

int CsIDLocalReverseCharge::IsAssignableTo(CsIsDocBase* parent)
{
    // The parent's fragment type decides, and a classified tax category is the one type named
    // here.
    return IsFragmentOf(parent, IsDocTypes::ClassifiedTaxCategory);
}

CString CsIDLocalReverseCharge::GetCode() const
{
    return m_strCode;
}

void CsIDLocalReverseCharge::SetCode(const CString& value)
{
    SetDirty();
    m_strCode = value;
}

Decimal CsIDLocalReverseCharge::GetQuantity() const
{
    return m_decQuantity;
}

void CsIDLocalReverseCharge::SetQuantity(const Decimal& value)
{
    SetDirty();
    m_decQuantity = value;
}

CString CsIDLocalReverseCharge::GetUnitCode() const
{
    return m_strUnitCode;
}

void CsIDLocalReverseCharge::SetUnitCode(const CString& value)
{
    SetDirty();
    m_strUnitCode = value;
}
