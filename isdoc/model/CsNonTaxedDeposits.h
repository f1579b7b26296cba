// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The non-taxed deposits of an invoice, held through CsNonTaxedDepositsPtr.
class FAKTURON_API CsNonTaxedDeposits : public CsIsDocCollection<CsNonTaxedDepositPtr>
{
public:
    CsNonTaxedDeposits() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsNonTaxedDeposits(const CsNonTaxedDeposits& other) = default;
    ~CsNonTaxedDeposits() override = default;
};
