// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDTaxCategory;

// The "TaxCategory" of a tax subtotal as ISDOC 5.1 to 5.2.3 write it: rate and tax scheme. Reads the
// element its parent hands it; writes a new one under the "TaxSubTotal" element its parent hands it. The
// version classes add "VATApplicable" (5.3) and "LocalReverseChargeFlag" (5.3.1). No business rules.
class FAKTURON_API CsIDTaxCategoryFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDTaxCategoryFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;

    // The rows of each version step, in element order; versionStep 0 is 5.1, 1 adds "VATApplicable" (5.3),
    // 2 adds "LocalReverseChargeFlag" (5.3.1 and later).
    int FillCategory(CsIsDocBase* object, CsXmlNodePtr& node, int versionStep);
    int SaveCategory(CsIsDocBase* object, CsXmlNodePtr& node, int versionStep);
};
