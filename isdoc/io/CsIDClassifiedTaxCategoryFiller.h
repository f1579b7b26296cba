// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDClassifiedTaxCategory;

// Reads and writes the VAT classification of an invoice line or a taxed deposit ("ClassifiedTaxCategory":
// rate and calculation method) as ISDOC 5.1 to 5.2.3 write it. The parent hands it the element to read, or
// the line or deposit element under which it creates its own element. No business rules.
class FAKTURON_API CsIDClassifiedTaxCategoryFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDClassifiedTaxCategoryFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;

    // The steps shared by the version classes: the rows up to the calculation method, and the created
    // "ClassifiedTaxCategory" element (null when nothing was written).
    void FillBaseRows(CsIDClassifiedTaxCategory* category, CsXmlNodePtr& node);
    CsXmlNodePtr SaveBaseRows(CsIDClassifiedTaxCategory* category, CsXmlNodePtr& parent);
};
