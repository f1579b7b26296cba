// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDOrderReferenceFiller.h"

// The order reference of an invoice line in the ISDOC 5 form: the children of the invoice-level reference,
// then "LineID". Reading works on the line's "OrderReference", writing appends it to the line element.
class FAKTURON_API CsIDOrderReferenceExFiller : public CsIDOrderReferenceFiller
{
public:
    using CsIDOrderReferenceFiller::CsIDOrderReferenceFiller;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    // Every ISDOC 5 schema requires the line reference's "IssueDate".
    int IsIssueDateRequired() override;
};
