// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocInvoiceV602Factory.h"

// Changes only the schema identifier; the fillers, namespaces and manifest writing are all
// inherited, the invoice filler from 6.0.1.
CsIsDocInvoiceV602Factory::CsIsDocInvoiceV602Factory(const CsISDOCVersion& version) : CsIsDocInvoiceV601Factory(version)
{
}

CsIsDocInvoiceV602Factory::~CsIsDocInvoiceV602Factory() = default;

int CsIsDocInvoiceV602Factory::GetValidatationSchemaIdentifier()
{
    return 2021;
}
