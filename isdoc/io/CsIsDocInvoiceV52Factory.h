// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocInvoiceFactory.h"

// The filler factory of ISDOC 5.2: the 5.2 schema and the fillers whose form changed in it; everything else as in
// CsIsDocInvoiceFactory.
class FAKTURON_API CsIsDocInvoiceV52Factory : public CsIsDocInvoiceFactory
{
public:
    explicit CsIsDocInvoiceV52Factory(const CsISDOCVersion& version);
    ~CsIsDocInvoiceV52Factory() override;

    int GetValidatationSchemaIdentifier() override;
    CsIsDocFillerPtr GetInvoiceFiller() override;
    CsIsDocFillerPtr GetPartyFiller() override;
    CsIsDocFillerPtr GetAddressFiller() override;
};
