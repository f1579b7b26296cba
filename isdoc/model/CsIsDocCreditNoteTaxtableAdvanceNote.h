// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocInvoiceBase.h"

// A credit note to a tax document on a received advance payment (ISDOC DocumentType 6).
class FAKTURON_API CsIsDocCreditNoteTaxtableAdvanceNote : public CsIsDocInvoiceBase
{
public:
    CsIsDocCreditNoteTaxtableAdvanceNote();
    CsIsDocCreditNoteTaxtableAdvanceNote(const CsIsDocCreditNoteTaxtableAdvanceNote& other);
    // Copies: the source keeps its parts.
    CsIsDocCreditNoteTaxtableAdvanceNote(CsIsDocCreditNoteTaxtableAdvanceNote&& other);
    ~CsIsDocCreditNoteTaxtableAdvanceNote() override;

    int GetInvoiceDocumentType() override;
};
