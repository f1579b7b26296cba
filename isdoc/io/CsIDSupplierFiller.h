// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

// Reads and writes the two parties of the supplier ("AccountingSupplierParty" and "SellerSupplierParty"). Its element
// is the invoice element itself, which it selects on reading and takes as the document's root on writing; the parties
// go through the party filler.
class FAKTURON_API CsIDSupplierFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;

    CsXmlNodePtr SelectElement() override;
    CsXmlNodePtr CreateElement() override;
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
