// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDCashPaymentDetail.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Adds the number of a cash document to the common payment detail and tells the model this
// fragment's type, payment type, filler and permitted parent. The number is stored without any
// check, and the setter marks the object dirty before it stores the value.
CsIDCashPaymentDetail::CsIDCashPaymentDetail() = default;

// The base copies its own state, so only the text is added here; a new field of this class has to
// join this list too, or the copy starts with its default.
CsIDCashPaymentDetail::CsIDCashPaymentDetail(const CsIDCashPaymentDetail& other)
    : CsIDPaymentDetailBase(other), m_strDocumentId(other.m_strDocumentId)
{
}

CsIDCashPaymentDetail::~CsIDCashPaymentDetail() = default;

CsIsDocFillerPtr CsIDCashPaymentDetail::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetCashPaymentDetailFiller);
}

int CsIDCashPaymentDetail::GetFragmentType()
{
    return IsDocTypes::CashPaymentDetail;
}

CsIDPaymentDetailBase::PaymentType CsIDCashPaymentDetail::GetPaymentType()
{
    return ptCash;
}

int CsIDCashPaymentDetail::IsAssignableTo(CsIsDocBase* parent)
{
    return IsFragmentOf(parent, IsDocTypes::Payment);
}

CString CsIDCashPaymentDetail::GetDocumentId()
{
    return m_strDocumentId;
}

void CsIDCashPaymentDetail::SetDocumentId(CString value)
{
    SetDirty();
    m_strDocumentId = value;
}
