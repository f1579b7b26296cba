// SPDX-License-Identifier: MIT
#include "isdoc/model/IsDocInvoiceTypes.h"

// Turns a raw number into a named type: 6 passes, 7 gives Unknown.
IsDocInvoiceTypes::InvoiceTypes IsDocInvoiceTypes::GetInvoiceType(int value)
{
    if (value < None || value > CreditNoteTaxableAdvanceNote)
    {
        return Unknown;
    }
    return static_cast<InvoiceTypes>(value);
}
