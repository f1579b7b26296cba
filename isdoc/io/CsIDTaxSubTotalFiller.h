// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDTaxSubTotal;

// One "TaxSubTotal" of the tax total: nine amounts and the tax category, in the element order of ISDOC 5.x
// ("TaxInclusiveAmount" before "TaxAmount"). Reads the element its parent hands it; writes a new one under
// the "TaxTotal" element its parent hands it. Its rule checks the nine amounts.
class FAKTURON_API CsIDTaxSubTotalFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDTaxSubTotalFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
    CString GetElementName() override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;

    int FillSubTotal(CsIsDocBase* object, CsXmlNodePtr& node);
    // taxAmountSecond: the ISDOC 6.x order, "TaxAmount" before "TaxInclusiveAmount".
    int SaveSubTotal(CsIsDocBase* object, CsXmlNodePtr& node, bool taxAmountSecond);
};
