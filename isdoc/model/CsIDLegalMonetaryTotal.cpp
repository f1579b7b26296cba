// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDLegalMonetaryTotal.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Holds the nine amounts that sum up a document, such as the totals with and without tax, the
// claimed and difference amounts, paid deposits, rounding and the amount payable. All nine exist
// from construction on and name this object as their parent. Each has two overloads of one name:
// without an argument it returns the amount, with one it replaces it through SetAmount. No amount
// is computed from the others.
CsIDLegalMonetaryTotal::CsIDLegalMonetaryTotal()
{
    SetChildParentHierarchy();
}

// Shared amounts would be re-linked to the copy and keep naming it after it is gone: the copy owns
// copies of them.
CsIDLegalMonetaryTotal::CsIDLegalMonetaryTotal(const CsIDLegalMonetaryTotal& other)
    : CsIsDocBase(other), m_hTaxExclusiveAmount(other.m_hTaxExclusiveAmount.Clone()),
      m_hTaxInclusiveAmount(other.m_hTaxInclusiveAmount.Clone()),
      m_hClaimedTaxExclusiveAmount(other.m_hClaimedTaxExclusiveAmount.Clone()),
      m_hClaimedTaxInclusiveAmount(other.m_hClaimedTaxInclusiveAmount.Clone()),
      m_hDiffTaxExclusiveAmount(other.m_hDiffTaxExclusiveAmount.Clone()),
      m_hDiffTaxInclusiveAmount(other.m_hDiffTaxInclusiveAmount.Clone()),
      m_hPayableRoundingAmount(other.m_hPayableRoundingAmount.Clone()),
      m_hPaidDepositsAmount(other.m_hPaidDepositsAmount.Clone()), m_hPayableAmount(other.m_hPayableAmount.Clone())
{
    SetChildParentHierarchy();
}

CsIDLegalMonetaryTotal::~CsIDLegalMonetaryTotal() = default;

// Links all nine amounts at once and can be run repeatedly. An amount added to the class has to be
// listed here as well as in the copy constructor, or it will have no link to this object.
void CsIDLegalMonetaryTotal::SetChildParentHierarchy()
{
    SetParent(m_hTaxExclusiveAmount.Ptr());
    SetParent(m_hTaxInclusiveAmount.Ptr());
    SetParent(m_hClaimedTaxExclusiveAmount.Ptr());
    SetParent(m_hClaimedTaxInclusiveAmount.Ptr());
    SetParent(m_hDiffTaxExclusiveAmount.Ptr());
    SetParent(m_hDiffTaxInclusiveAmount.Ptr());
    SetParent(m_hPayableRoundingAmount.Ptr());
    SetParent(m_hPaidDepositsAmount.Ptr());
    SetParent(m_hPayableAmount.Ptr());
}

CsIsDocFillerPtr CsIDLegalMonetaryTotal::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetLegalMonetaryTotalFiller);
}

int CsIDLegalMonetaryTotal::GetFragmentType()
{
    return IsDocTypes::LegalMonetaryTotal;
}

int CsIDLegalMonetaryTotal::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}

// The one path by which an amount is replaced. An empty handle leaves the field and the dirty flag
// untouched, so the nine fields cannot be emptied this way. Linking comes after the assignment,
// because SetChildParentHierarchy reads the fields and would otherwise link the old amount; the
// other eight are simply linked again.
void CsIDLegalMonetaryTotal::SetAmount(CsAmountPtr& field, const CsAmountPtr& value)
{
    if (value.Ptr() == nullptr)
    {
        return;
    }
    SetDirty();
    field = value;
    SetChildParentHierarchy();
}

CsAmountPtr CsIDLegalMonetaryTotal::GetTaxExclusiveAmount()
{
    return m_hTaxExclusiveAmount;
}

// A setter in spite of its name: the argument selects this overload, which replaces the amount.
// The same holds for the other eight pairs below.
void CsIDLegalMonetaryTotal::GetTaxExclusiveAmount(CsAmountPtr value)
{
    SetAmount(m_hTaxExclusiveAmount, value);
}

// Returns the handle, not a copy of the amount, so that the caller reaches the amount held here.
CsAmountPtr CsIDLegalMonetaryTotal::GetTaxInclusiveAmount()
{
    return m_hTaxInclusiveAmount;
}

void CsIDLegalMonetaryTotal::GetTaxInclusiveAmount(CsAmountPtr value)
{
    SetAmount(m_hTaxInclusiveAmount, value);
}

CsAmountPtr CsIDLegalMonetaryTotal::GetClaimedTaxExclusiveAmount()
{
    return m_hClaimedTaxExclusiveAmount;
}

void CsIDLegalMonetaryTotal::GetClaimedTaxExclusiveAmount(CsAmountPtr value)
{
    SetAmount(m_hClaimedTaxExclusiveAmount, value);
}

CsAmountPtr CsIDLegalMonetaryTotal::GetClaimedTaxInclusiveAmount()
{
    return m_hClaimedTaxInclusiveAmount;
}

void CsIDLegalMonetaryTotal::GetClaimedTaxInclusiveAmount(CsAmountPtr value)
{
    SetAmount(m_hClaimedTaxInclusiveAmount, value);
}

CsAmountPtr CsIDLegalMonetaryTotal::GetDiffTaxExclusiveAmount()
{
    return m_hDiffTaxExclusiveAmount;
}

void CsIDLegalMonetaryTotal::GetDiffTaxExclusiveAmount(CsAmountPtr value)
{
    SetAmount(m_hDiffTaxExclusiveAmount, value);
}

CsAmountPtr CsIDLegalMonetaryTotal::GetDiffTaxInxlusiveAmount()
{
    return m_hDiffTaxInclusiveAmount;
}

// The spelling of this pair differs from that of its field, so a search for the field's name does
// not find the callers.
void CsIDLegalMonetaryTotal::GetDiffTaxInxlusiveAmount(CsAmountPtr value)
{
    SetAmount(m_hDiffTaxInclusiveAmount, value);
}

CsAmountPtr CsIDLegalMonetaryTotal::GetPayableRoundingAmount()
{
    return m_hPayableRoundingAmount;
}

void CsIDLegalMonetaryTotal::GetPayableRoundingAmount(CsAmountPtr value)
{
    SetAmount(m_hPayableRoundingAmount, value);
}

CsAmountPtr CsIDLegalMonetaryTotal::GetPaidDepositsAmount()
{
    return m_hPaidDepositsAmount;
}

void CsIDLegalMonetaryTotal::GetPaidDepositsAmount(CsAmountPtr value)
{
    SetAmount(m_hPaidDepositsAmount, value);
}

CsAmountPtr CsIDLegalMonetaryTotal::GetPayableAmount()
{
    return m_hPayableAmount;
}

// The caller has to work out this value: with a total of 121 including tax and paid deposits of
// 21, nothing here sets the payable amount to 100.
void CsIDLegalMonetaryTotal::GetPayableAmount(CsAmountPtr value)
{
    SetAmount(m_hPayableAmount, value);
}
