// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDOriginalDocRef;

// Reads and writes the reference to the document a credit or debit note corrects, in the ISDOC 5 form: the
// single "OriginalDocumentReference" of the invoice with "ID", "IssueDate" and "UUID". It selects that
// element itself on reading and appends it to the invoice on writing, when the caller gives none.
class FAKTURON_API CsIDOriginalDocRefFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;

    CsXmlNodePtr SelectElement() override;
    CsXmlNodePtr CreateElement() override;
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    // Writes the children into node, the reference element itself.
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;

    void ReadContent(CsIDOriginalDocRef* reference, CsXmlNodePtr node);
    // "ID", "IssueDate" and "UUID" (when not empty) into element.
    void SaveContent(CsIDOriginalDocRef* reference, CsXmlNodePtr element);
    // 1 when "IssueDate" is written also without a date, where the version's schema requires it (before 5.3).
    virtual int IsIssueDateRequired();
};
