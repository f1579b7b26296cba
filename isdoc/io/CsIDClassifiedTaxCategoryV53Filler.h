// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDClassifiedTaxCategoryFiller.h"

// The classified tax category of ISDOC 5.3: the base rows followed by "VATApplicable".
class FAKTURON_API CsIDClassifiedTaxCategoryV53Filler : public CsIDClassifiedTaxCategoryFiller
{
public:
    CsIDClassifiedTaxCategoryV53Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    void FillV53Rows(CsIDClassifiedTaxCategory* category, CsXmlNodePtr& node);
    CsXmlNodePtr SaveV53Rows(CsIDClassifiedTaxCategory* category, CsXmlNodePtr& parent);
};
