// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocInvoiceV52Factory.h"

#include "isdoc/io/CsIDAddressV52Filler.h"
#include "isdoc/io/CsIDInvoiceV52Filler.h"
#include "isdoc/io/CsIDPartyV52Filler.h"

// Starts the chain of version factories, in which each class derives from the one before and
// overrides only what its format changes.
CsIsDocInvoiceV52Factory::CsIsDocInvoiceV52Factory(const CsISDOCVersion& version) : CsIsDocInvoiceFactory(version) {}

CsIsDocInvoiceV52Factory::~CsIsDocInvoiceV52Factory() = default;

int CsIsDocInvoiceV52Factory::GetValidatationSchemaIdentifier()
{
    return 2010;
}

CsIsDocFillerPtr CsIsDocInvoiceV52Factory::GetInvoiceFiller()
{
    return MakeFiller<CsIDInvoiceV52Filler>();
}

// The later factories up to CsIsDocInvoiceV602Factory inherit this method and GetAddressFiller, so
// a change here reaches them too.
CsIsDocFillerPtr CsIsDocInvoiceV52Factory::GetPartyFiller()
{
    return MakeFiller<CsIDPartyV52Filler>();
}

CsIsDocFillerPtr CsIsDocInvoiceV52Factory::GetAddressFiller()
{
    return MakeFiller<CsIDAddressV52Filler>();
}
