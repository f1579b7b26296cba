// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The order references of an invoice, held through CsOrderReferencesPtr.
class FAKTURON_API CsOrderReferences : public CsIsDocCollection<CsOrderRefPtr>
{
public:
    CsOrderReferences() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsOrderReferences(const CsOrderReferences& other) = default;
    ~CsOrderReferences() override = default;
};
