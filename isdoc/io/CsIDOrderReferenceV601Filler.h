// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDOrderReferenceFiller.h"

// The ISDOC 6 form of the invoice-level order reference: the "id" attribute that line references point to,
// then "SalesOrderID", and "ExternalOrderID" and "IssueDate" only when they hold a value.
class FAKTURON_API CsIDOrderReferenceV601Filler : public CsIDOrderReferenceFiller
{
public:
    using CsIDOrderReferenceFiller::CsIDOrderReferenceFiller;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    // The "id" attribute is written as it was read ("Obj1"), and not at all for a reference without key.
    CsXmlNodePtr SaveReference(CsIDOrderReference* reference, CsXmlNodePtr parent) override;
};
