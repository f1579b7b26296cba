// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDOrderReference;

// Reads and writes an invoice-level order reference ("OrderReference" in "OrderReferences") in the ISDOC 5
// form: "SalesOrderID", "ExternalOrderID", "IssueDate". Reading works on the item element, writing appends
// the item element to the list container it is given.
class FAKTURON_API CsIDOrderReferenceFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;

    // The children of the reference element node.
    void ReadContent(CsIDOrderReference* reference, CsXmlNodePtr node);
    // Appends "OrderReference" with the reference under parent and returns it.
    virtual CsXmlNodePtr SaveReference(CsIDOrderReference* reference, CsXmlNodePtr parent);
    // 1 when "IssueDate" is written also without a date, where the version's schema requires it (before 5.3).
    virtual int IsIssueDateRequired();
};
