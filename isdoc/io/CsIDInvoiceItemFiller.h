// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

// The "Item" of an invoice line: description, the five item identifications (each a wrapper holding one
// "ID") and the store batches, handed one by one to the batch filler. Reads and writes the "Item" element
// its parent hands it (the line filler creates that element when writing). No business rules.
class FAKTURON_API CsIDInvoiceItemFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDInvoiceItemFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
