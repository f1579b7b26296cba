// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDInvoiceV522Filler.h"

// ISDOC 5.2.3: as 5.2.
class FAKTURON_API CsIDInvoiceV523Filler : public CsIDInvoiceV522Filler
{
public:
    // Hands both arguments on unchanged to the 5.2.2 filler, the next in the chain.
    CsIDInvoiceV523Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);
};
