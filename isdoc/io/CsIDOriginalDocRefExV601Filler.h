// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDOriginalDocRefExFiller.h"

// The original document reference of an invoice line in the ISDOC 6 form, the only one its schema allows:
// the "ref" attribute, the key of the invoice-level reference it points to, and "LineID". It works on the
// line's "OriginalDocumentReference" element, which the line filler selects or creates.
class FAKTURON_API CsIDOriginalDocRefExV601Filler : public CsIDOriginalDocRefExFiller
{
public:
    using CsIDOriginalDocRefExFiller::CsIDOriginalDocRefExFiller;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
};
