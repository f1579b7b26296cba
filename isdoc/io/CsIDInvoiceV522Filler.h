// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDInvoiceV521Filler.h"

// ISDOC 5.2.2: as 5.2.
class FAKTURON_API CsIDInvoiceV522Filler : public CsIDInvoiceV521Filler
{
public:
    // Hands both arguments on unchanged to the 5.2.1 filler, the next in the chain.
    CsIDInvoiceV522Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);
};
