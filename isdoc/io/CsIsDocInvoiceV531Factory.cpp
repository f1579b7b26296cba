// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocInvoiceV531Factory.h"

#include "isdoc/io/CsIDClassifiedTaxCategoryV531Filler.h"
#include "isdoc/io/CsIDLocalReverseChargeV531Filler.h"
#include "isdoc/io/CsIDTaxCategoryV531Filler.h"

// Replaces both tax category fillers of 5.3 and the inherited local reverse charge filler; the
// invoice, invoice line and register fillers remain those of CsIsDocInvoiceV53Factory.
CsIsDocInvoiceV531Factory::CsIsDocInvoiceV531Factory(const CsISDOCVersion& version) : CsIsDocInvoiceV53Factory(version)
{
}

CsIsDocInvoiceV531Factory::~CsIsDocInvoiceV531Factory() = default;

int CsIsDocInvoiceV531Factory::GetValidatationSchemaIdentifier()
{
    return 2019;
}

CsIsDocFillerPtr CsIsDocInvoiceV531Factory::GetTaxCategoryFiller()
{
    return MakeFiller<CsIDTaxCategoryV531Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV531Factory::GetClassifiedTaxCategoryFiller()
{
    return MakeFiller<CsIDClassifiedTaxCategoryV531Filler>();
}

// Unlike the two tax category methods, this one is not overridden in CsIsDocInvoiceV53Factory, so
// 5.3 keeps the older filler.
CsIsDocFillerPtr CsIsDocInvoiceV531Factory::GetLocalReverseChargeFiller()
{
    return MakeFiller<CsIDLocalReverseChargeV531Filler>();
}
