// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocDebitNote.h"

// Defines the document that reports type 3; all other behaviour is the invoice base's.
CsIsDocDebitNote::CsIsDocDebitNote() = default;

CsIsDocDebitNote::CsIsDocDebitNote(const CsIsDocDebitNote& other) : CsIsDocInvoiceBase(other) {}

// The named parameter binds as an lvalue, so this copies.
CsIsDocDebitNote::CsIsDocDebitNote(CsIsDocDebitNote&& other) : CsIsDocInvoiceBase(other) {}

CsIsDocDebitNote::~CsIsDocDebitNote() = default;

int CsIsDocDebitNote::GetInvoiceDocumentType()
{
    return 3;
}
