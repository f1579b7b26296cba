// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDTaxCategoryV53Filler.h"

// Runs the inherited FillCategory and SaveCategory at step 1, so VATApplicable is handled and
// LocalReverseChargeFlag is neither read nor written.
CsIDTaxCategoryV53Filler::CsIDTaxCategoryV53Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDTaxCategoryFiller(document, factory)
{
}

int CsIDTaxCategoryV53Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return FillCategory(object, node, 1);
}

int CsIDTaxCategoryV53Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return SaveCategory(object, node, 1);
}
