// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"

// The ISDOC DocumentType numbers of the six document kinds.
class FAKTURON_API IsDocInvoiceTypes
{
public:
    enum InvoiceTypes : int
    {
        Unknown = -1,
        None = 0,
        Invoice = 1,
        CreditNote = 2,
        DebitNote = 3,
        AdvanceInvoice = 4,
        TaxableAdvancePaymentNote = 5,
        CreditNoteTaxableAdvanceNote = 6
    };

    // The value itself for 0 to 6; Unknown (-1) for anything else.
    static InvoiceTypes GetInvoiceType(int value);
};
