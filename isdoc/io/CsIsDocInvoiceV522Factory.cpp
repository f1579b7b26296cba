// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocInvoiceV522Factory.h"

#include "isdoc/io/CsIDInvoiceV522Filler.h"

// Replaces the schema identifier and the invoice filler of 5.2.1 and passes the version up to the
// base constructors; party and address fillers still come from CsIsDocInvoiceV52Factory.
CsIsDocInvoiceV522Factory::CsIsDocInvoiceV522Factory(const CsISDOCVersion& version) : CsIsDocInvoiceV521Factory(version)
{
}

CsIsDocInvoiceV522Factory::~CsIsDocInvoiceV522Factory() = default;

int CsIsDocInvoiceV522Factory::GetValidatationSchemaIdentifier()
{
    return 2016;
}

CsIsDocFillerPtr CsIsDocInvoiceV522Factory::GetInvoiceFiller()
{
    return MakeFiller<CsIDInvoiceV522Filler>();
}
