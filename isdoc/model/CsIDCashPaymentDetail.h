// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIDPaymentDetailBase.h"
#include "platform/CString.h"

// The details of a cash payment.
class FAKTURON_API CsIDCashPaymentDetail : public CsIDPaymentDetailBase
{
public:
    CsIDCashPaymentDetail();
    CsIDCashPaymentDetail(const CsIDCashPaymentDetail& other);
    ~CsIDCashPaymentDetail() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;
    PaymentType GetPaymentType() override;

    // The number of the cash document (ISDOC DocumentID).
    CString GetDocumentId();
    void SetDocumentId(CString value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strDocumentId;
};
