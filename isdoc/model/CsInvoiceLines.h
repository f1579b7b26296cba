// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The lines of an invoice, held through CsInvoiceLinesPtr.
class FAKTURON_API CsInvoiceLines : public CsIsDocCollection<CsInvoiceLinePtr>
{
public:
    CsInvoiceLines() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsInvoiceLines(const CsInvoiceLines& other) = default;
    ~CsInvoiceLines() override = default;
};
