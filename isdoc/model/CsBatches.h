// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The batches of an item (CsIDItem), held through CsBatchesPtr.
class FAKTURON_API CsBatches : public CsIsDocCollection<CsBatchPtr>
{
public:
    CsBatches() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsBatches(const CsBatches& other) = default;
    ~CsBatches() override = default;
};
