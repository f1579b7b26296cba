// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDOriginalDocRefFiller.h"

// The ISDOC 6 form of the original document reference: an item of "OriginalDocumentReferences" with the
// "id" attribute that line references point to, "ID", "IssueDate" and "UUID". It works only on the
// elements the invoice filler gives it: the item when reading, the list container when writing.
class FAKTURON_API CsIDOriginalDocRefV601Filler : public CsIDOriginalDocRefFiller
{
public:
    using CsIDOriginalDocRefFiller::CsIDOriginalDocRefFiller;

    CsXmlNodePtr SelectElement() override;
    CsXmlNodePtr CreateElement() override;
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    // Appends "OriginalDocumentReference" to the container node; "id" only for a reference with a key.
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
};
