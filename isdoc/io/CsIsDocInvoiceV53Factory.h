// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocInvoiceV523Factory.h"

// The filler factory of ISDOC 5.3: the 5.3 schema and the fillers whose form changed in it; everything else as in
// CsIsDocInvoiceV523Factory.
class FAKTURON_API CsIsDocInvoiceV53Factory : public CsIsDocInvoiceV523Factory
{
public:
    explicit CsIsDocInvoiceV53Factory(const CsISDOCVersion& version);
    ~CsIsDocInvoiceV53Factory() override;

    int GetValidatationSchemaIdentifier() override;
    CsIsDocFillerPtr GetInvoiceFiller() override;
    CsIsDocFillerPtr GetRegisterFiller() override;
    CsIsDocFillerPtr GetTaxCategoryFiller() override;
    CsIsDocFillerPtr GetClassifiedTaxCategoryFiller() override;
    CsIsDocFillerPtr GetInvoiceLineFiller() override;
};
