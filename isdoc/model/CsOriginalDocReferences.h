// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The references of an invoice to the documents it corrects, held through CsOriginalDocReferencesPtr.
class FAKTURON_API CsOriginalDocReferences : public CsIsDocCollection<CsOriginalDocRefPtr>
{
public:
    CsOriginalDocReferences() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsOriginalDocReferences(const CsOriginalDocReferences& other) = default;
    ~CsOriginalDocReferences() override = default;
};
