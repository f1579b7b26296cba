// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDClassifiedTaxCategoryV53Filler.h"

// The classified tax category of ISDOC 5.3.1 and 6.x: the 5.3 rows followed by the optional
// "LocalReverseCharge" entry, which the reverse-charge filler reads and writes.
class FAKTURON_API CsIDClassifiedTaxCategoryV531Filler : public CsIDClassifiedTaxCategoryV53Filler
{
public:
    CsIDClassifiedTaxCategoryV531Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    // A failed read leaves the category unfilled.
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
};
