// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The supplements (attachments) of an invoice, held through CsSupplementsPtr.
class FAKTURON_API CsSupplements : public CsIsDocCollection<CsSupplementPtr>
{
public:
    CsSupplements() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsSupplements(const CsSupplements& other) = default;
    ~CsSupplements() override = default;
};
