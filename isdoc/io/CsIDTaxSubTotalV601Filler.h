// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDTaxSubTotalFiller.h"

// The tax subtotal of ISDOC 6.x: the same elements, with "TaxAmount" written before "TaxInclusiveAmount".
class FAKTURON_API CsIDTaxSubTotalV601Filler : public CsIDTaxSubTotalFiller
{
public:
    CsIDTaxSubTotalV601Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
};
