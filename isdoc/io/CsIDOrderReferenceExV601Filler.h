// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDOrderReferenceExFiller.h"

// The order reference of an invoice line in the ISDOC 6 form: only the "ref" attribute, the key of the
// invoice-level reference it points to, and "LineID".
class FAKTURON_API CsIDOrderReferenceExV601Filler : public CsIDOrderReferenceExFiller
{
public:
    using CsIDOrderReferenceExFiller::CsIDOrderReferenceExFiller;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    // "ref" is required: a reference without key writes its number.
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
};
