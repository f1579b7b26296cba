// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

// One "StoreBatch" of an item: name, note, expiration date, its own description, quantity and batch or serial
// number. Reads the element its parent hands it; writes a new one under the "StoreBatches" element its
// parent hands it. No business rules.
class FAKTURON_API CsIDBatchFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDBatchFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
