// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDTaxSubTotalV601Filler.h"

// Inherits the reading unchanged and calls SaveSubTotal with the flag set, so TaxAmount becomes
// the second amount of the written subtotal.
CsIDTaxSubTotalV601Filler::CsIDTaxSubTotalV601Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDTaxSubTotalFiller(document, factory)
{
}

int CsIDTaxSubTotalV601Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return FillSubTotal(object, node);
}

int CsIDTaxSubTotalV601Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return SaveSubTotal(object, node, true);
}
