// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocInvoice.h"

// Gives the shared invoice document its concrete kind, 1; copying and moving both run the base's
// copy constructor.
CsIsDocInvoice::CsIsDocInvoice() = default;

CsIsDocInvoice::CsIsDocInvoice(const CsIsDocInvoice& other) : CsIsDocInvoiceBase(other) {}

CsIsDocInvoice::CsIsDocInvoice(CsIsDocInvoice&& other) : CsIsDocInvoiceBase(other) {}

CsIsDocInvoice::~CsIsDocInvoice() = default;

int CsIsDocInvoice::GetInvoiceDocumentType()
{
    return 1;
}
