// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocInvoiceBase.h"

// A debit note (ISDOC DocumentType 3).
class FAKTURON_API CsIsDocDebitNote : public CsIsDocInvoiceBase
{
public:
    CsIsDocDebitNote();
    CsIsDocDebitNote(const CsIsDocDebitNote& other);
    // Copies: the source keeps its parts.
    CsIsDocDebitNote(CsIsDocDebitNote&& other);
    ~CsIsDocDebitNote() override;

    int GetInvoiceDocumentType() override;
};
