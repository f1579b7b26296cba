// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocInvoiceV601Factory.h"

// The filler factory of ISDOC 6.0.2: the 6.0.2 schema; everything else as in CsIsDocInvoiceV601Factory.
class FAKTURON_API CsIsDocInvoiceV602Factory : public CsIsDocInvoiceV601Factory
{
public:
    explicit CsIsDocInvoiceV602Factory(const CsISDOCVersion& version);
    ~CsIsDocInvoiceV602Factory() override;

    int GetValidatationSchemaIdentifier() override;
};
