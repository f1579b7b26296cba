// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocInvoiceV521Factory.h"

// The filler factory of ISDOC 5.2.2: the 5.2.2 schema and the fillers whose form changed in it; everything else as in
// CsIsDocInvoiceV521Factory.
class FAKTURON_API CsIsDocInvoiceV522Factory : public CsIsDocInvoiceV521Factory
{
public:
    explicit CsIsDocInvoiceV522Factory(const CsISDOCVersion& version);
    ~CsIsDocInvoiceV522Factory() override;

    int GetValidatationSchemaIdentifier() override;
    CsIsDocFillerPtr GetInvoiceFiller() override;
};
