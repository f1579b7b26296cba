// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocInvoiceV523Factory.h"

#include "isdoc/io/CsIDInvoiceV523Filler.h"

// Supplies the 5.2.3 schema identifier and invoice filler; CsIsDocInvoiceV53Factory derives from
// this class but overrides both methods, so a change to either does not reach it.
CsIsDocInvoiceV523Factory::CsIsDocInvoiceV523Factory(const CsISDOCVersion& version) : CsIsDocInvoiceV522Factory(version)
{
}

CsIsDocInvoiceV523Factory::~CsIsDocInvoiceV523Factory() = default;

int CsIsDocInvoiceV523Factory::GetValidatationSchemaIdentifier()
{
    return 2017;
}

CsIsDocFillerPtr CsIsDocInvoiceV523Factory::GetInvoiceFiller()
{
    return MakeFiller<CsIDInvoiceV523Filler>();
}
