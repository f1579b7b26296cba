// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceV531Filler.h"

// Hands document and factory on to the 5.3 filler, whose reading and writing apply unchanged.
CsIDInvoiceV531Filler::CsIDInvoiceV531Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDInvoiceV53Filler(document, factory)
{
}
