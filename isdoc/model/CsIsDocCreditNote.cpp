// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocCreditNote.h"

// Defines the document that reports type 2; everything else comes from the invoice base.
CsIsDocCreditNote::CsIsDocCreditNote() = default;

CsIsDocCreditNote::CsIsDocCreditNote(const CsIsDocCreditNote& other) : CsIsDocInvoiceBase(other) {}

// A named parameter is an lvalue, so the base copies.
CsIsDocCreditNote::CsIsDocCreditNote(CsIsDocCreditNote&& other) : CsIsDocInvoiceBase(other) {}

CsIsDocCreditNote::~CsIsDocCreditNote() = default;

int CsIsDocCreditNote::GetInvoiceDocumentType()
{
    return 2;
}
