// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDInvoiceLineFiller.h"

// The invoice line of ISDOC 5.3 and later: adds "VATNote" after "Note".
class FAKTURON_API CsIDInvoiceLineV53Filler : public CsIDInvoiceLineFiller
{
public:
    CsIDInvoiceLineV53Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    void FillVersionElements(CsXmlNodePtr node, CsIDInvoiceLine* line) override;
    void SaveVersionElements(CsXmlNodePtr lineElement, CsIDInvoiceLine* line) override;
};
