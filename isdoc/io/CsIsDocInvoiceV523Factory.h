// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocInvoiceV522Factory.h"

// The filler factory of ISDOC 5.2.3: the 5.2.3 schema and the fillers whose form changed in it; everything else as in
// CsIsDocInvoiceV522Factory.
class FAKTURON_API CsIsDocInvoiceV523Factory : public CsIsDocInvoiceV522Factory
{
public:
    explicit CsIsDocInvoiceV523Factory(const CsISDOCVersion& version);
    ~CsIsDocInvoiceV523Factory() override;

    int GetValidatationSchemaIdentifier() override;
    CsIsDocFillerPtr GetInvoiceFiller() override;
};
