// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDPaymentDetailBase.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Provides the payment date that the cash and bank transfer details share; the kind of payment is
// left to the derived classes through the pure virtual GetPaymentType.
CsIDPaymentDetailBase::CsIDPaymentDetailBase() = default;

CsIDPaymentDetailBase::CsIDPaymentDetailBase(const CsIDPaymentDetailBase& other)
    : CsIsDocBase(other), m_dtDate(other.m_dtDate)
{
}

CsIDPaymentDetailBase::~CsIDPaymentDetailBase() = default;

COleDateTime CsIDPaymentDetailBase::GetDate()
{
    return m_dtDate;
}

void CsIDPaymentDetailBase::SetDate(COleDateTime value)
{
    SetDirty();
    m_dtDate = value;
}
