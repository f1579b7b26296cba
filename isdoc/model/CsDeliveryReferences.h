// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The delivery-note references of an invoice, held through CsDeliveryReferencesPtr.
class FAKTURON_API CsDeliveryReferences : public CsIsDocCollection<CsDeliveryRefPtr>
{
public:
    CsDeliveryReferences() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsDeliveryReferences(const CsDeliveryReferences& other) = default;
    ~CsDeliveryReferences() override = default;
};
