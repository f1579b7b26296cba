// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDDeliveryRefFiller.h"

// The delivery-note reference of an invoice line in the ISDOC 5 form: "ID", "IssueDate", then "LineID".
// Reading works on the line's "DeliveryNoteReference", writing appends it to the line element.
class FAKTURON_API CsIDDeliveryRefExFiller : public CsIDDeliveryRefFiller
{
public:
    using CsIDDeliveryRefFiller::CsIDDeliveryRefFiller;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    // Every ISDOC 5 schema requires the line reference's "IssueDate".
    int IsIssueDateRequired() override;
};
