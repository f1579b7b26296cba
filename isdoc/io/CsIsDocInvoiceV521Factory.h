// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocInvoiceV52Factory.h"

// The filler factory of ISDOC 5.2.1: the 5.2.1 schema and the fillers whose form changed in it; everything else as in
// CsIsDocInvoiceV52Factory.
class FAKTURON_API CsIsDocInvoiceV521Factory : public CsIsDocInvoiceV52Factory
{
public:
    explicit CsIsDocInvoiceV521Factory(const CsISDOCVersion& version);
    ~CsIsDocInvoiceV521Factory() override;

    int GetValidatationSchemaIdentifier() override;
    CsIsDocFillerPtr GetInvoiceFiller() override;
};
