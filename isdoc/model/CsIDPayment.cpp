// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDPayment.h"

#include "isdoc/model/CsIDBankPaymentDetail.h"
#include "isdoc/model/CsIDCashPaymentDetail.h"
#include "isdoc/model/detail/CsModelHelpers.h"

namespace
{
// A copy of the detail of the kind it is. Only the two kinds of this library exist; a detail of
// another kind has no copy constructor known here and stays shared.
CsPaymentDetailPtr CopyDetail(const CsPaymentDetailPtr& source)
{
    CsIDPaymentDetailBase* detail = source.Ptr();
    if (auto* cash = dynamic_cast<CsIDCashPaymentDetail*>(detail))
    {
        return CsPaymentDetailPtr(new CsIDCashPaymentDetail(*cash));
    }
    if (auto* bank = dynamic_cast<CsIDBankPaymentDetail*>(detail))
    {
        return CsPaymentDetailPtr(new CsIDBankPaymentDetail(*bank));
    }
    return source;
}
} // namespace

CsIDPayment::CsIDPayment() : m_hPaymentDetail(new CsIDCashPaymentDetail())
{
    SetParent(m_hPaymentDetail.Ptr());
}

CsIDPayment::CsIDPayment(const CsIDPayment& other)
    : CsIsDocBase(other), m_decAmount(other.m_decAmount), m_ePaymentMeansCode(other.m_ePaymentMeansCode),
      m_hPaymentDetail(CopyDetail(other.m_hPaymentDetail))
{
    // The detail names its own payment, not the source; a shared detail keeps naming its source.
    if (m_hPaymentDetail.Ptr() != other.m_hPaymentDetail.Ptr())
    {
        SetParent(m_hPaymentDetail.Ptr());
    }
}

CsIDPayment::~CsIDPayment() = default;

void CsIDPayment::operator=(const CsIDPayment& other)
{
    if (this == &other)
    {
        return;
    }
    CsPaymentDetailPtr detail = CopyDetail(other.m_hPaymentDetail);
    if (detail.Ptr() != other.m_hPaymentDetail.Ptr())
    {
        SetParent(detail.Ptr());
    }
    m_decAmount = other.m_decAmount;
    m_ePaymentMeansCode = other.m_ePaymentMeansCode;
    m_hPaymentDetail = detail;
}

CsIsDocFillerPtr CsIDPayment::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetPaymentFiller);
}

int CsIDPayment::GetFragmentType()
{
    return IsDocTypes::Payment;
}

int CsIDPayment::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}

Decimal CsIDPayment::GetAmount()
{
    return m_decAmount;
}

void CsIDPayment::SetAmount(Decimal value)
{
    SetDirty();
    m_decAmount = value;
}

PaymentMeansCodes::MeansCode CsIDPayment::GetPaymentMeansCode()
{
    return m_ePaymentMeansCode;
}

void CsIDPayment::SetPaymentMeansCode(PaymentMeansCodes::MeansCode value)
{
    SetDirty();
    m_ePaymentMeansCode = value;
}

CsPaymentDetailPtr CsIDPayment::GetPaymentDetail()
{
    return m_hPaymentDetail;
}

void CsIDPayment::SetPaymentDetail(CsPaymentDetailPtr value)
{
    SetChildPart(m_hPaymentDetail, value);
}
