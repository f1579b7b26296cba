// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The bank accounts of a payment means (CsIDPaymentMeans), held through CsBankAccountsPtr.
class FAKTURON_API CsBankAccounts : public CsIsDocCollection<CsBankAccountPtr>
{
public:
    CsBankAccounts() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsBankAccounts(const CsBankAccounts& other) = default;
    ~CsBankAccounts() override = default;
};
