// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIDInvoiceFiller.h"

// ISDOC 5.2: "IssuingSystem" between "UUID" and "IssueDate".
class FAKTURON_API CsIDInvoiceV52Filler : public CsIDInvoiceFiller
{
public:
    CsIDInvoiceV52Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    // Replaces the base step whole, so the shared header rows are called from here too.
    void FillHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    void SaveHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    // Virtual, so a derived version can change this one row without repeating the header order.
    virtual void SaveIssuingSystem(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillIssuingSystem(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
};
