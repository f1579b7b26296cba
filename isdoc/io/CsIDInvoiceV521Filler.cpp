// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceV521Filler.h"

// Adds only a constructor; reading and writing come from CsIDInvoiceV52Filler.
CsIDInvoiceV521Filler::CsIDInvoiceV521Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDInvoiceV52Filler(document, factory)
{
}
