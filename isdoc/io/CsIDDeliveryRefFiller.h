// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDDeliveryReference;

// Reads and writes an invoice-level delivery-note reference ("DeliveryNoteReference" in
// "DeliveryNoteReferences") in the ISDOC 5 form: "ID" and "IssueDate". Reading works on the item element,
// writing appends the item element to the list container it is given.
class FAKTURON_API CsIDDeliveryRefFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;

    void ReadContent(CsIDDeliveryReference* reference, CsXmlNodePtr node);
    // Appends "DeliveryNoteReference" with the reference under parent and returns it.
    virtual CsXmlNodePtr SaveReference(CsIDDeliveryReference* reference, CsXmlNodePtr parent);
    // 1 when "IssueDate" is written also without a date, where the version's schema requires it (before 5.3).
    virtual int IsIssueDateRequired();
};
