// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocAdvanceInvoice.h"

// Supplies document type 4 and leaves all else to the invoice base class, whose copy also serves
// the move constructor.
CsIsDocAdvanceInvoice::CsIsDocAdvanceInvoice() = default;

CsIsDocAdvanceInvoice::CsIsDocAdvanceInvoice(const CsIsDocAdvanceInvoice& other) : CsIsDocInvoiceBase(other) {}

CsIsDocAdvanceInvoice::CsIsDocAdvanceInvoice(CsIsDocAdvanceInvoice&& other) : CsIsDocInvoiceBase(other) {}

CsIsDocAdvanceInvoice::~CsIsDocAdvanceInvoice() = default;

int CsIsDocAdvanceInvoice::GetInvoiceDocumentType()
{
    return 4;
}
