// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDInvoiceV53Filler.h"

// The base of the 6.x invoice filler; changes nothing of 5.3.
class FAKTURON_API CsIDInvoiceV531Filler : public CsIDInvoiceV53Filler
{
public:
    CsIDInvoiceV531Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);
};
