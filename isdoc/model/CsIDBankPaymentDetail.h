// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIDBankAccount.h"
#include "isdoc/model/CsIDPaymentDetailBase.h"
#include "platform/CString.h"

// The details of a bank transfer: the account and the Czech payment symbols.
class FAKTURON_API CsIDBankPaymentDetail : public CsIDPaymentDetailBase
{
public:
    CsIDBankPaymentDetail();
    // The copy gets its own bank account.
    CsIDBankPaymentDetail(const CsIDBankPaymentDetail& other);
    ~CsIDBankPaymentDetail() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;
    PaymentType GetPaymentType() override;

    CsBankAccountPtr GetBankAccount();
    // An empty handle is ignored.
    void SetBankAccount(CsBankAccountPtr value);
    CString GetVariableSymbol();
    void SetVariableSymbol(CString value);
    CString GetConstantSymbol();
    void SetConstantSymbol(CString value);
    CString GetSpecificSymbol();
    void SetSpecificSymbol(CString value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CsBankAccountPtr m_hBankAccount;
    CString m_strVariableSymbol;
    CString m_strConstantSymbol;
    CString m_strSpecificSymbol;
};
