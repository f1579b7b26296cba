// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The taxed deposits of an invoice, held through CsTaxedDepositsPtr.
class FAKTURON_API CsTaxedDeposits : public CsIsDocCollection<CsTaxedDepositPtr>
{
public:
    CsTaxedDeposits() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsTaxedDeposits(const CsTaxedDeposits& other) = default;
    ~CsTaxedDeposits() override = default;
};
