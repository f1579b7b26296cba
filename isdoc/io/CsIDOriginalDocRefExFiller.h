// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDOriginalDocRefFiller.h"

// The original document reference of an invoice line in the ISDOC 5 form: "ID", "IssueDate" (only when it
// holds a date: the line form makes it optional), "UUID", then "LineID". It works only on the line's
// "OriginalDocumentReference" element, which the line filler selects or creates.
class FAKTURON_API CsIDOriginalDocRefExFiller : public CsIDOriginalDocRefFiller
{
public:
    using CsIDOriginalDocRefFiller::CsIDOriginalDocRefFiller;

    CsXmlNodePtr SelectElement() override;
    CsXmlNodePtr CreateElement() override;
    // A reference read completely is marked filled, so that it is written back.
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int IsIssueDateRequired() override;
};
