// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocInvoiceV53Factory.h"

// The filler factory of ISDOC 5.3.1: the 5.3.1 schema and the fillers whose form changed in it; everything else as in
// CsIsDocInvoiceV53Factory.
class FAKTURON_API CsIsDocInvoiceV531Factory : public CsIsDocInvoiceV53Factory
{
public:
    explicit CsIsDocInvoiceV531Factory(const CsISDOCVersion& version);
    ~CsIsDocInvoiceV531Factory() override;

    int GetValidatationSchemaIdentifier() override;
    CsIsDocFillerPtr GetTaxCategoryFiller() override;
    CsIsDocFillerPtr GetClassifiedTaxCategoryFiller() override;
    CsIsDocFillerPtr GetLocalReverseChargeFiller() override;
};
