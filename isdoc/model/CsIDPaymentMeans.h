// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsBankAccounts.h"
#include "isdoc/model/CsIDBankAccount.h"
#include "isdoc/model/CsIDPayment.h"
#include "isdoc/model/CsIsDocBase.h"
#include "isdoc/model/CsPayments.h"

// How the document is to be paid (ISDOC PaymentMeans): its payments and alternative bank accounts.
class FAKTURON_API CsIDPaymentMeans : public CsIsDocBase
{
public:
    CsIDPaymentMeans();
    // The copy starts unattached, valid and unfilled, and owns its own lists with copies of the
    // payments and bank accounts.
    CsIDPaymentMeans(const CsIDPaymentMeans& other);
    ~CsIDPaymentMeans() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    // The lists themselves: elements are added through them.
    CsPaymentsPtr GetPayments();
    CsBankAccountsPtr GetAlternateBankAccounts();

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CsPaymentsPtr m_hPayments;
    CsBankAccountsPtr m_hAlternateBankAccounts;
};
