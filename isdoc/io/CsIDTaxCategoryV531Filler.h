// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDTaxCategoryV53Filler.h"

// The tax category of ISDOC 5.3.1 and 6.x: adds "LocalReverseChargeFlag" after "VATApplicable".
class FAKTURON_API CsIDTaxCategoryV531Filler : public CsIDTaxCategoryV53Filler
{
public:
    CsIDTaxCategoryV531Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
};
