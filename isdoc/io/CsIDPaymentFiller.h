// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIDPayment;

// Reads and writes one "Payment": the paid amount, the payment means code and the "Details" of a cash
// payment or a bank transfer. Reading works on the "Payment" element, writing appends one to "PaymentMeans".
class FAKTURON_API CsIDPaymentFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;

    // The code written for payment: its own code, except 50, which becomes 10 for the versions whose
    // schema does not list it (before 5.2.3). 10 without a filler or a payment.
    static int AdjustPaymentMeansCodeForVersion(CsIsDocXmlFillerBase* filler, CsIDPayment* payment);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;
};
