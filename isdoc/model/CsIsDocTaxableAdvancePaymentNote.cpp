// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocTaxableAdvancePaymentNote.h"

// Gives the shared invoice document the kind 5, named TaxableAdvancePaymentNote in
// IsDocInvoiceTypes.
CsIsDocTaxableAdvancePaymentNote::CsIsDocTaxableAdvancePaymentNote() = default;

CsIsDocTaxableAdvancePaymentNote::CsIsDocTaxableAdvancePaymentNote(const CsIsDocTaxableAdvancePaymentNote& other)
    : CsIsDocInvoiceBase(other)
{
}

// The named parameter is an lvalue, so the base's copy constructor is chosen.
CsIsDocTaxableAdvancePaymentNote::CsIsDocTaxableAdvancePaymentNote(CsIsDocTaxableAdvancePaymentNote&& other)
    : CsIsDocInvoiceBase(other)
{
}

CsIsDocTaxableAdvancePaymentNote::~CsIsDocTaxableAdvancePaymentNote() = default;

int CsIsDocTaxableAdvancePaymentNote::GetInvoiceDocumentType()
{
    return 5;
}
