// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDDeliveryRefFiller.h"

// The ISDOC 6 form of the invoice-level delivery-note reference: the "id" attribute that line references
// point to, "ID", and "IssueDate" when it holds a date.
class FAKTURON_API CsIDDeliveryRefV601Filler : public CsIDDeliveryRefFiller
{
public:
    using CsIDDeliveryRefFiller::CsIDDeliveryRefFiller;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    // The "id" attribute is written as it was read, and not at all for a reference without key.
    CsXmlNodePtr SaveReference(CsIDDeliveryReference* reference, CsXmlNodePtr parent) override;
};
