// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDTaxCategory.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Stores the rate, scheme and two flags of a tax category. Construction goes through Init, and
// both copying paths go through Copy, so a new field has to be added to each of these two helpers.
// Only the setters mark the object dirty.
CsIDTaxCategory::CsIDTaxCategory()
{
    Init();
}

CsIDTaxCategory::CsIDTaxCategory(const CsIDTaxCategory& other) : CsIsDocBase(other)
{
    // The base part is already copied by the initializer; Copy adds this class's own values.
    Copy(other);
}

CsIDTaxCategory::~CsIDTaxCategory() = default;

CsIDTaxCategory& CsIDTaxCategory::operator=(const CsIDTaxCategory& other)
{
    if (this != &other)
    {
        Copy(other);
    }
    return *this;
}

// Resets the values without calling SetDirty, so a newly built category is not marked as changed
// by it.
void CsIDTaxCategory::Init()
{
    m_decPercent = Decimal();
    m_strTaxScheme.Empty();
    m_bVATApplicable = 0;
    m_bLocalReverseChargeFlag = 0;
}

void CsIDTaxCategory::Copy(const CsIDTaxCategory& other)
{
    // Plain assignments, not setters, so that copying leaves the dirty mark to the caller.
    m_decPercent = other.m_decPercent;
    m_strTaxScheme = other.m_strTaxScheme;
    m_bVATApplicable = other.m_bVATApplicable;
    m_bLocalReverseChargeFlag = other.m_bLocalReverseChargeFlag;
}

CsIsDocFillerPtr CsIDTaxCategory::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetTaxCategoryFiller);
}

int CsIDTaxCategory::GetFragmentType()
{
    return IsDocTypes::TaxCategory;
}

int CsIDTaxCategory::IsAssignableTo(CsIsDocBase* parent)
{
    return IsFragmentOf(parent, IsDocTypes::TaxSubTotal);
}

Decimal CsIDTaxCategory::GetPercent() const
{
    return m_decPercent;
}

void CsIDTaxCategory::SetPercent(const Decimal& value)
{
    SetDirty();
    m_decPercent = value;
}

CString CsIDTaxCategory::GetTaxScheme() const
{
    return m_strTaxScheme;
}

void CsIDTaxCategory::SetTaxScheme(const CString& value)
{
    SetDirty();
    m_strTaxScheme = value;
}

int CsIDTaxCategory::IsVATApplicable() const
{
    return m_bVATApplicable;
}

void CsIDTaxCategory::SetVATApplicable(int value)
{
    SetDirty();
    // Flags are kept as 0 or 1 whatever the caller passes: 5 and -1 are both stored as 1.
    m_bVATApplicable = value != 0 ? 1 : 0;
}

int CsIDTaxCategory::IsLocalReverseChargeFlag() const
{
    return m_bLocalReverseChargeFlag;
}

void CsIDTaxCategory::SetLocalReverseChargeFlag(int value)
{
    SetDirty();
    m_bLocalReverseChargeFlag = value != 0 ? 1 : 0;
}
