// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocInvoiceV521Factory.h"

#include "isdoc/io/CsIDInvoiceV521Filler.h"

// Supplies the 5.2.1 schema identifier and invoice filler; the party and address fillers are still
// those made by CsIsDocInvoiceV52Factory, reached by inheritance.
CsIsDocInvoiceV521Factory::CsIsDocInvoiceV521Factory(const CsISDOCVersion& version) : CsIsDocInvoiceV52Factory(version)
{
}

CsIsDocInvoiceV521Factory::~CsIsDocInvoiceV521Factory() = default;

int CsIsDocInvoiceV521Factory::GetValidatationSchemaIdentifier()
{
    return 2013;
}

CsIsDocFillerPtr CsIsDocInvoiceV521Factory::GetInvoiceFiller()
{
    return MakeFiller<CsIDInvoiceV521Filler>();
}
