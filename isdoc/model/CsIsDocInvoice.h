// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocInvoiceBase.h"

// A tax document (ISDOC DocumentType 1: invoice).
class FAKTURON_API CsIsDocInvoice : public CsIsDocInvoiceBase
{
public:
    CsIsDocInvoice();
    CsIsDocInvoice(const CsIsDocInvoice& other);
    // Copies: the source keeps its parts.
    CsIsDocInvoice(CsIsDocInvoice&& other);
    ~CsIsDocInvoice() override;

    int GetInvoiceDocumentType() override;
};
