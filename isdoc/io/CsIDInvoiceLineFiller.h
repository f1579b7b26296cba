// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDInvoiceLine;

// One "InvoiceLine" of ISDOC 5.1 to 5.2.3: identifier, line references, quantity, the two line amounts,
// tax amount and prices, the VAT classification, note and item. Reads the element its parent hands it;
// writes a new one under the "InvoiceLines" element its parent hands it, in the schema's element order.
// Its rule is the "Curr" rule of the two line amounts, under the path .../InvoiceLine.
class FAKTURON_API CsIDInvoiceLineFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDInvoiceLineFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
    CString GetElementName() override;

    // The rows only some versions have, read and written at the place of "VATNote"; nothing here.
    virtual void FillVersionElements(CsXmlNodePtr node, CsIDInvoiceLine* line);
    virtual void SaveVersionElements(CsXmlNodePtr lineElement, CsIDInvoiceLine* line);

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;

    // Reads child from element through filler (made on first use); a missing element leaves the child
    // unfilled.
    void LoadPresentChild(CsIsDocFillerPtr& filler, CsIsDocBase* child, const CsXmlNodePtr& element);

private:
    // One filler of each kind serves the parts of every line this filler reads.
    CsIsDocFillerPtr m_pCategoryFiller{nullptr};
    CsIsDocFillerPtr m_pItemFiller{nullptr};
};
