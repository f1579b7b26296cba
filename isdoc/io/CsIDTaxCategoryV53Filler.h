// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDTaxCategoryFiller.h"

// The tax category of ISDOC 5.3: adds "VATApplicable".
class FAKTURON_API CsIDTaxCategoryV53Filler : public CsIDTaxCategoryFiller
{
public:
    CsIDTaxCategoryV53Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
};
