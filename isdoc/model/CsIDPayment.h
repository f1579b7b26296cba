// SPDX-License-Identifier: MIT
#pragma once

#include "common/Decimal.h"
#include "isdoc/model/CsIDPaymentDetailBase.h"
#include "isdoc/model/CsIsDocBase.h"

// Scope of the ISDOC PaymentMeansCode numbers. The model names none of them and stores whatever
// number the document carries.
class FAKTURON_API PaymentMeansCodes
{
public:
    enum MeansCode : int
    {
    };
};

// One payment of the document (ISDOC Payment): the paid amount, the payment means code and the
// details of either a cash payment or a bank transfer. A new payment is a cash payment.
class FAKTURON_API CsIDPayment : public CsIsDocBase
{
public:
    CsIDPayment();
    // The copy gets its own detail, whose parent is the copy.
    CsIDPayment(const CsIDPayment& other);
    ~CsIDPayment() override;
    // Takes the amount, the code and a copy of the detail; the parent link and the flags stay, and
    // the object is not marked dirty.
    void operator=(const CsIDPayment& other);

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    // The paid amount (ISDOC PaidAmount).
    Decimal GetAmount();
    void SetAmount(Decimal value);
    PaymentMeansCodes::MeansCode GetPaymentMeansCode();
    void SetPaymentMeansCode(PaymentMeansCodes::MeansCode value);
    CsPaymentDetailPtr GetPaymentDetail();
    // An empty handle is ignored.
    void SetPaymentDetail(CsPaymentDetailPtr value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    Decimal m_decAmount;
    PaymentMeansCodes::MeansCode m_ePaymentMeansCode = PaymentMeansCodes::MeansCode{0};
    CsPaymentDetailPtr m_hPaymentDetail;
};
