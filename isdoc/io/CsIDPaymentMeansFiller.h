// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

// Reads and writes the invoice's "PaymentMeans": its payments and its alternative bank accounts, each
// through its own filler. It selects its element below the invoice on reading and appends it to the invoice
// on writing.
class FAKTURON_API CsIDPaymentMeansFiller : public CsIsDocXmlFillerBase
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
