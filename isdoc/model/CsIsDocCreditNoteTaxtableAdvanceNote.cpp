// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocCreditNoteTaxtableAdvanceNote.h"

// Defines the document that reports type 6 and leaves the rest of its behaviour to the invoice
// base.
CsIsDocCreditNoteTaxtableAdvanceNote::CsIsDocCreditNoteTaxtableAdvanceNote() = default;

CsIsDocCreditNoteTaxtableAdvanceNote::CsIsDocCreditNoteTaxtableAdvanceNote(
    const CsIsDocCreditNoteTaxtableAdvanceNote& other)
    : CsIsDocInvoiceBase(other)
{
}

// Inside the initializer other is an lvalue, which selects the base's copy constructor instead of
// a move.
CsIsDocCreditNoteTaxtableAdvanceNote::CsIsDocCreditNoteTaxtableAdvanceNote(CsIsDocCreditNoteTaxtableAdvanceNote&& other)
    : CsIsDocInvoiceBase(other)
{
}

CsIsDocCreditNoteTaxtableAdvanceNote::~CsIsDocCreditNoteTaxtableAdvanceNote() = default;

int CsIsDocCreditNoteTaxtableAdvanceNote::GetInvoiceDocumentType()
{
    return 6;
}
