// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocBase.h"
#include "platform/COleDateTime.h"

// The details of one payment: cash (CsIDCashPaymentDetail) or a bank transfer (CsIDBankPaymentDetail).
class FAKTURON_API CsIDPaymentDetailBase : public CsIsDocBase
{
public:
    enum PaymentType
    {
        ptCash = 0,
        ptBankTransfer = 1
    };

    CsIDPaymentDetailBase();
    CsIDPaymentDetailBase(const CsIDPaymentDetailBase& other);
    ~CsIDPaymentDetailBase() override;

    COleDateTime GetDate();
    void SetDate(COleDateTime value);

    virtual PaymentType GetPaymentType() = 0;

private:
    COleDateTime m_dtDate;
};
