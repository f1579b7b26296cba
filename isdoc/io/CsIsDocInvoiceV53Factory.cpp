// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocInvoiceV53Factory.h"

#include "isdoc/io/CsIDClassifiedTaxCategoryV53Filler.h"
#include "isdoc/io/CsIDInvoiceLineV53Filler.h"
#include "isdoc/io/CsIDInvoiceV53Filler.h"
#include "isdoc/io/CsIDRegisterV53Filler.h"
#include "isdoc/io/CsIDTaxCategoryV53Filler.h"

// Builds on the 5.2.3 factory and replaces the fillers for the invoice, its lines, the register
// and the tax categories, while party and address still come from 5.2.
CsIsDocInvoiceV53Factory::CsIsDocInvoiceV53Factory(const CsISDOCVersion& version) : CsIsDocInvoiceV523Factory(version)
{
}

CsIsDocInvoiceV53Factory::~CsIsDocInvoiceV53Factory() = default;

int CsIsDocInvoiceV53Factory::GetValidatationSchemaIdentifier()
{
    return 2018;
}

// Also serves 5.3.1, which has no invoice filler of its own; CsIsDocInvoiceV601Factory replaces
// it.
CsIsDocFillerPtr CsIsDocInvoiceV53Factory::GetInvoiceFiller()
{
    return MakeFiller<CsIDInvoiceV53Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV53Factory::GetRegisterFiller()
{
    return MakeFiller<CsIDRegisterV53Filler>();
}

// Used for 5.3 itself; CsIsDocInvoiceV531Factory overrides this method and
// GetClassifiedTaxCategoryFiller, and the factories after it inherit those overrides.
CsIsDocFillerPtr CsIsDocInvoiceV53Factory::GetTaxCategoryFiller()
{
    return MakeFiller<CsIDTaxCategoryV53Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV53Factory::GetClassifiedTaxCategoryFiller()
{
    return MakeFiller<CsIDClassifiedTaxCategoryV53Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV53Factory::GetInvoiceLineFiller()
{
    return MakeFiller<CsIDInvoiceLineV53Filler>();
}
