// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDInvoiceV52Filler.h"

// ISDOC 5.2.1: as 5.2.
class FAKTURON_API CsIDInvoiceV521Filler : public CsIDInvoiceV52Filler
{
public:
    // Hands both arguments on unchanged; the 5.2 header steps apply here as inherited.
    CsIDInvoiceV521Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);
};
