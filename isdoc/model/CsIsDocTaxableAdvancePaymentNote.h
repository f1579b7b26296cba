// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocInvoiceBase.h"

// A tax document on a received advance payment (ISDOC DocumentType 5).
class FAKTURON_API CsIsDocTaxableAdvancePaymentNote : public CsIsDocInvoiceBase
{
public:
    CsIsDocTaxableAdvancePaymentNote();
    CsIsDocTaxableAdvancePaymentNote(const CsIsDocTaxableAdvancePaymentNote& other);
    // Copies: the source keeps its parts.
    CsIsDocTaxableAdvancePaymentNote(CsIsDocTaxableAdvancePaymentNote&& other);
    ~CsIsDocTaxableAdvancePaymentNote() override;

    int GetInvoiceDocumentType() override;
};
