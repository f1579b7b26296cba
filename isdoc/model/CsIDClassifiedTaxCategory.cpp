// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDClassifiedTaxCategory.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Holds the VAT rate, calculation method and applicability flag of a line or deposit, with an
// optional reverse-charge entry that is made when first asked for. Construction goes through Init
// or Copy and assignment through Copy, and both end by linking the entry to this object. The value
// setters mark the object dirty before they store.
CsIDClassifiedTaxCategory::CsIDClassifiedTaxCategory()
{
    Init();
}

CsIDClassifiedTaxCategory::CsIDClassifiedTaxCategory(const CsIDClassifiedTaxCategory& other) : CsIsDocBase(other)
{
    Copy(other);
}

CsIDClassifiedTaxCategory::~CsIDClassifiedTaxCategory() = default;

CsIDClassifiedTaxCategory& CsIDClassifiedTaxCategory::operator=(const CsIDClassifiedTaxCategory& other)
{
    if (this != &other)
    {
        Copy(other);
    }
    return *this;
}

// By the time this runs, default construction of the handle has already made an entry. Assigning
// the empty handle drops it, and that emptiness is what GetLocalReverseCharge tests to see that
// none exists yet.
void CsIDClassifiedTaxCategory::Init()
{
    m_decPercent = Decimal();
    m_iVATCalculationMethod = 0;
    m_bVATApplicable = 0;
    // Made on first use: few categories have a reverse-charge entry.
    m_hLocalReverseCharge = CsLocalReverseChargePtr(nullptr);
    SetChildParentHierarchy();
}

void CsIDClassifiedTaxCategory::Copy(const CsIDClassifiedTaxCategory& other)
{
    m_decPercent = other.m_decPercent;
    m_iVATCalculationMethod = other.m_iVATCalculationMethod;
    m_bVATApplicable = other.m_bVATApplicable;
    // A shared entry would be re-linked to this object and keep naming it after it is gone.
    m_hLocalReverseCharge = other.m_hLocalReverseCharge.Clone();
    SetChildParentHierarchy();
}

// A call made during construction runs this version even if a derived class overrides it, while a
// later call, such as from an assignment, reaches the override. After Init the handle passed here
// is empty.
void CsIDClassifiedTaxCategory::SetChildParentHierarchy()
{
    SetParent(m_hLocalReverseCharge);
}

CsIsDocFillerPtr CsIDClassifiedTaxCategory::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetClassifiedTaxCategoryFiller);
}

int CsIDClassifiedTaxCategory::GetFragmentType()
{
    return IsDocTypes::ClassifiedTaxCategory;
}

int CsIDClassifiedTaxCategory::IsAssignableTo(CsIsDocBase* parent)
{
    return IsFragmentOf(parent, IsDocTypes::InvoiceLine) || IsFragmentOf(parent, IsDocTypes::TaxedDeposit) ? 1 : 0;
}

Decimal CsIDClassifiedTaxCategory::GetPercent() const
{
    return m_decPercent;
}

void CsIDClassifiedTaxCategory::SetPercent(const Decimal& value)
{
    SetDirty();
    m_decPercent = value;
}

int CsIDClassifiedTaxCategory::GetVATCalculationMethod() const
{
    return m_iVATCalculationMethod;
}

void CsIDClassifiedTaxCategory::SetVATCalculationMethod(int value)
{
    SetDirty();
    m_iVATCalculationMethod = value;
}

int CsIDClassifiedTaxCategory::IsVATApplicable() const
{
    return m_bVATApplicable;
}

void CsIDClassifiedTaxCategory::SetVATApplicable(int value)
{
    SetDirty();
    // Any non-zero value becomes 1: 5 and -1 both read back as 1, and 0 stays 0.
    m_bVATApplicable = value != 0 ? 1 : 0;
}

// Not a pure read: the first call on an empty handle creates an entry and links it before storing
// it, so a caller cannot use this to find out whether there was one.
CsLocalReverseChargePtr CsIDClassifiedTaxCategory::GetLocalReverseCharge()
{
    if (!m_hLocalReverseCharge.Ptr())
    {
        CsLocalReverseChargePtr entry;
        SetParent(CsIsDocPtr(entry));
        m_hLocalReverseCharge = entry;
    }
    return m_hLocalReverseCharge;
}

void CsIDClassifiedTaxCategory::SetLocalReverseCharge(CsLocalReverseChargePtr value)
{
    SetChildPart(m_hLocalReverseCharge, value);
}
