// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceV523Filler.h"

// Adds only a constructor; reading and writing are inherited through CsIDInvoiceV522Filler.
CsIDInvoiceV523Filler::CsIDInvoiceV523Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDInvoiceV522Filler(document, factory)
{
}
