// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocInvoiceBase.h"

// An advance invoice, a request for payment that is no tax document (ISDOC DocumentType 4).
class FAKTURON_API CsIsDocAdvanceInvoice : public CsIsDocInvoiceBase
{
public:
    CsIsDocAdvanceInvoice();
    CsIsDocAdvanceInvoice(const CsIsDocAdvanceInvoice& other);
    // Copies: the source keeps its parts.
    CsIsDocAdvanceInvoice(CsIsDocAdvanceInvoice&& other);
    ~CsIsDocAdvanceInvoice() override;

    int GetInvoiceDocumentType() override;
};
