// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocInvoiceBase.h"

// A credit note (ISDOC DocumentType 2).
class FAKTURON_API CsIsDocCreditNote : public CsIsDocInvoiceBase
{
public:
    CsIsDocCreditNote();
    CsIsDocCreditNote(const CsIsDocCreditNote& other);
    // Copies: the source keeps its parts.
    CsIsDocCreditNote(CsIsDocCreditNote&& other);
    ~CsIsDocCreditNote() override;

    int GetInvoiceDocumentType() override;
};
