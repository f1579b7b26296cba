// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDTaxCategoryV531Filler.h"

// Reads and writes the tax category through the inherited FillCategory and SaveCategory at step 2,
// which takes in both version-dependent flags.
CsIDTaxCategoryV531Filler::CsIDTaxCategoryV531Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDTaxCategoryV53Filler(document, factory)
{
}

int CsIDTaxCategoryV531Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return FillCategory(object, node, 2);
}

int CsIDTaxCategoryV531Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return SaveCategory(object, node, 2);
}
