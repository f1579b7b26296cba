// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDPaymentMeans.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Owns a list of payments and a list of alternative bank accounts, and makes itself the parent of
// both. There are no setters for the lists; callers get the handles and work on the lists through
// them.
CsIDPaymentMeans::CsIDPaymentMeans()
{
    m_hAlternateBankAccounts->SetParent(this);
    m_hPayments->SetParent(this);
}

// The base is default-constructed on purpose, not copied from other, which makes the copy start
// unattached. Each list receives its new owner while it is copied, so the body has no parents to
// set.
CsIDPaymentMeans::CsIDPaymentMeans(const CsIDPaymentMeans& other)
    : CsIsDocBase(), m_hPayments(CopyListOwnedBy(other.m_hPayments, this)),
      m_hAlternateBankAccounts(CopyListOwnedBy(other.m_hAlternateBankAccounts, this))
{
}

CsIDPaymentMeans::~CsIDPaymentMeans() = default;

CsIsDocFillerPtr CsIDPaymentMeans::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetPaymentMeansFiller);
}

int CsIDPaymentMeans::GetFragmentType()
{
    return IsDocTypes::PaymentMeans;
}

int CsIDPaymentMeans::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}

CsPaymentsPtr CsIDPaymentMeans::GetPayments()
{
    return m_hPayments;
}

CsBankAccountsPtr CsIDPaymentMeans::GetAlternateBankAccounts()
{
    return m_hAlternateBankAccounts;
}
