// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceV522Filler.h"

// Adds only a constructor; reading and writing are inherited through CsIDInvoiceV521Filler.
CsIDInvoiceV522Filler::CsIDInvoiceV522Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDInvoiceV521Filler(document, factory)
{
}
