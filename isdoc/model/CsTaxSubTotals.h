// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The tax subtotals of a tax total (CsIDTaxTotal), held through CsTaxSubTotalsPtr.
class FAKTURON_API CsTaxSubTotals : public CsIsDocCollection<CsTaxSubTotalPtr>
{
public:
    CsTaxSubTotals() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsTaxSubTotals(const CsTaxSubTotals& other) = default;
    ~CsTaxSubTotals() override = default;
};
