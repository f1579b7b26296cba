// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDTaxSubTotal.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Groups nine amounts and a tax category, each held by a handle and linked to this object as its
// parent. The constructors and the setters all end in SetChildParentHierarchy, which renews every
// link. Amount setters share one path through SetAmount, while the category has its own. The
// amounts are stored as given: nothing here adds them up or checks that they agree.
CsIDTaxSubTotal::CsIDTaxSubTotal()
{
    SetChildParentHierarchy();
}

// Shared amounts would be re-linked to the copy and keep naming it after it is gone, and a change
// through the copy would change its source: the copy owns copies of them.
CsIDTaxSubTotal::CsIDTaxSubTotal(const CsIDTaxSubTotal& other)
    : CsIsDocBase(other), m_hTaxableAmount(other.m_hTaxableAmount.Clone()),
      m_hTaxInclusiveAmount(other.m_hTaxInclusiveAmount.Clone()), m_hTaxAmount(other.m_hTaxAmount.Clone()),
      m_hClaimedTaxableAmount(other.m_hClaimedTaxableAmount.Clone()),
      m_hClaimedTaxAmount(other.m_hClaimedTaxAmount.Clone()),
      m_hClaimedTaxInclAmount(other.m_hClaimedTaxInclAmount.Clone()),
      m_hDiffTaxableAmount(other.m_hDiffTaxableAmount.Clone()), m_hDiffTaxAmount(other.m_hDiffTaxAmount.Clone()),
      m_hDiffTaxInclAmount(other.m_hDiffTaxInclAmount.Clone()), m_hTaxCategory(other.m_hTaxCategory.Clone())
{
    // The clones are new objects, so they must be linked to this copy. Called from a constructor,
    // this runs the version of this class even when a derived class overrides it.
    SetChildParentHierarchy();
}

CsIDTaxSubTotal::~CsIDTaxSubTotal() = default;

// Every child handle has to appear here. One added to the class but left out would never be linked
// to its subtotal by this method.
void CsIDTaxSubTotal::SetChildParentHierarchy()
{
    SetParent(m_hTaxableAmount.Ptr());
    SetParent(m_hTaxInclusiveAmount.Ptr());
    SetParent(m_hTaxAmount.Ptr());
    SetParent(m_hClaimedTaxableAmount.Ptr());
    SetParent(m_hClaimedTaxAmount.Ptr());
    SetParent(m_hClaimedTaxInclAmount.Ptr());
    SetParent(m_hDiffTaxableAmount.Ptr());
    SetParent(m_hDiffTaxAmount.Ptr());
    SetParent(m_hDiffTaxInclAmount.Ptr());
    SetParent(m_hTaxCategory.Ptr());
}

CsIsDocFillerPtr CsIDTaxSubTotal::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetTaxSubTotalFiller);
}

int CsIDTaxSubTotal::GetFragmentType()
{
    return IsDocTypes::TaxSubTotal;
}

int CsIDTaxSubTotal::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}

void CsIDTaxSubTotal::SetAmount(CsAmountPtr& field, const CsAmountPtr& value)
{
    // An empty handle leaves the old amount in place and does not mark the object dirty, so these
    // setters can replace an amount but not remove it.
    if (value.Ptr() == nullptr)
    {
        return;
    }
    SetDirty();
    // The handle is stored, not a clone, so the caller's amount becomes part of this subtotal.
    // Giving the same amount to a second subtotal would link it to that one instead.
    field = value;
    // The replaced field now names an object that may have no parent yet or another one. All ten
    // links are renewed, which saves finding out which field was passed.
    SetChildParentHierarchy();
}

CsAmountPtr CsIDTaxSubTotal::GetTaxableAmount()
{
    return m_hTaxableAmount;
}

void CsIDTaxSubTotal::SetTaxableAmount(CsAmountPtr value)
{
    SetAmount(m_hTaxableAmount, value);
}

CsAmountPtr CsIDTaxSubTotal::GetTaxInclusiveAmount()
{
    return m_hTaxInclusiveAmount;
}

void CsIDTaxSubTotal::SetTaxInclusiveAmount(CsAmountPtr value)
{
    SetAmount(m_hTaxInclusiveAmount, value);
}

CsAmountPtr CsIDTaxSubTotal::GetTaxAmount()
{
    return m_hTaxAmount;
}

void CsIDTaxSubTotal::SetTaxAmount(CsAmountPtr value)
{
    SetAmount(m_hTaxAmount, value);
}

CsAmountPtr CsIDTaxSubTotal::GetClaimedTaxableAmount()
{
    return m_hClaimedTaxableAmount;
}

void CsIDTaxSubTotal::SetClaimedTaxableAmount(CsAmountPtr value)
{
    SetAmount(m_hClaimedTaxableAmount, value);
}

CsAmountPtr CsIDTaxSubTotal::GetClaimedTaxAmount()
{
    return m_hClaimedTaxAmount;
}

void CsIDTaxSubTotal::SetClaimedTaxAmount(CsAmountPtr value)
{
    SetAmount(m_hClaimedTaxAmount, value);
}

CsAmountPtr CsIDTaxSubTotal::GetClaimedTaxInclAmount()
{
    return m_hClaimedTaxInclAmount;
}

void CsIDTaxSubTotal::SetClaimedTaxInclAmount(CsAmountPtr value)
{
    SetAmount(m_hClaimedTaxInclAmount, value);
}

CsAmountPtr CsIDTaxSubTotal::GetDiffTaxableAmount()
{
    return m_hDiffTaxableAmount;
}

void CsIDTaxSubTotal::SetDiffTaxableAmount(CsAmountPtr value)
{
    SetAmount(m_hDiffTaxableAmount, value);
}

CsAmountPtr CsIDTaxSubTotal::GetDiffTaxAmount()
{
    return m_hDiffTaxAmount;
}

void CsIDTaxSubTotal::SetDiffTaxAmount(CsAmountPtr value)
{
    SetAmount(m_hDiffTaxAmount, value);
}

CsAmountPtr CsIDTaxSubTotal::GetDiffTaxInclAmount()
{
    return m_hDiffTaxInclAmount;
}

void CsIDTaxSubTotal::SetDiffTaxInclAmount(CsAmountPtr value)
{
    SetAmount(m_hDiffTaxInclAmount, value);
}

CsTaxCategoryPtr CsIDTaxSubTotal::GetTaxCategory() const
{
    return m_hTaxCategory;
}

void CsIDTaxSubTotal::SetTaxCategory(CsTaxCategoryPtr value)
{
    // As with the amounts, an empty handle changes nothing, so a category once set cannot be
    // cleared this way.
    if (value.Ptr() == nullptr)
    {
        return;
    }
    // The category has another handle type than the amounts, so it cannot go through SetAmount.
    SetChildPart(m_hTaxCategory, value);
    SetChildParentHierarchy();
}
