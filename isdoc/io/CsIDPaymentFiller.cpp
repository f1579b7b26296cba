// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDPaymentFiller.h"

#include "isdoc/model/CsIDBankPaymentDetail.h"
#include "isdoc/model/CsIDCashPaymentDetail.h"
#include "isdoc/model/CsIDPayment.h"
#include "xml/CsXmlNode.h"

namespace
{
// Code 50 first appears in the list of the ISDOC 5.2.3 schema.
constexpr int kCodeListedFrom523 = 50;
// The fallback code, used in place of 50 for older versions and when there is no filler or payment
// to ask.
constexpr int kTransferCode = 10;
} // namespace

// Reads amount and code first, then picks the type of the detail object from the XML and lets that
// object's filler read the rest. Returns 0 without touching the payment when the object is of
// another type or the node is empty.
int CsIDPaymentFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* payment = dynamic_cast<CsIDPayment*>(object);
            if (!payment || !node.Ptr())
            {
                return 0;
            }
            // A missing or nil amount stays "no amount" (status null) instead of becoming 0.
            payment->SetAmount(OptionalDecimal(node->GetDecimal(FormatXPath("%1PaidAmount"))));
            payment->SetPaymentMeansCode(
                static_cast<PaymentMeansCodes::MeansCode>(node->GetInt(FormatXPath("%1PaymentMeansCode")).GetValue()));

            CsPaymentDetailPtr detail;
            // The presence of "IssueDate" alone decides the type; the payment means code is not
            // consulted. A payment without any "Details" therefore gets a bank detail too.
            if (node->SelectNode(FormatXPath("%1Details/%1IssueDate")).Ptr())
            {
                detail = CsPaymentDetailPtr(new CsIDCashPaymentDetail());
            }
            else
            {
                detail = CsPaymentDetailPtr(new CsIDBankPaymentDetail());
            }
            // The payment and the local pointer refer to the same detail, so what LoadChild reads
            // next is seen through the payment.
            payment->SetPaymentDetail(detail);
            LoadChild(detail.Ptr(), node->SelectNode(FormatXPath("%1Details")));
            payment->SetFilled();
            return 1;
        });
}

int CsIDPaymentFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* payment = dynamic_cast<CsIDPayment*>(object);
            if (!payment)
            {
                return 0;
            }
            CsXmlNodePtr element = AppendEmptyElement(node, FormatXPath("%1Payment"));
            // Both values are required: one that was never there is written empty, for the schema check to
            // report, rather than as an invented 0.
            const Decimal amount = payment->GetAmount();
            if (amount.IsValid())
            {
                AppendValueElement(element, FormatXPath("%1PaidAmount"), amount);
            }
            else
            {
                AppendEmptyElement(element, FormatXPath("%1PaidAmount"));
            }
            // The adjusted code goes only into the file. The payment keeps its own, so saving the
            // same object later as a newer version can still write 50.
            const int code = AdjustPaymentMeansCodeForVersion(this, payment);
            // A code of 0 counts as no code here.
            if (code != 0)
            {
                AppendValueElement(element, FormatXPath("%1PaymentMeansCode"), static_cast<long>(code));
            }
            else
            {
                AppendEmptyElement(element, FormatXPath("%1PaymentMeansCode"));
            }
            CsPaymentDetailPtr detail = payment->GetPaymentDetail();
            // A detail that was never filled produces no "Details" element at all, not an empty
            // one.
            if (detail.Ptr() && detail->IsFilled())
            {
                WriteChild(detail.Ptr(), AppendEmptyElement(element, FormatXPath("%1Details")));
            }
            return 1;
        });
}

int CsIDPaymentFiller::AdjustPaymentMeansCodeForVersion(CsIsDocXmlFillerBase* filler, CsIDPayment* payment)
{
    if (!filler || !payment)
    {
        return kTransferCode;
    }
    const int code = payment->GetPaymentMeansCode();
    // For version 5.2.2 a code of 50 becomes 10, while from 5.2.3 on it stays 50. Any other code,
    // 0 included, passes through unchanged for every version.
    if (code == kCodeListedFrom523 && filler->GetDocumentVersion() < CsISDOCVersion(5, 2, 3))
    {
        return kTransferCode;
    }
    return code;
}

int CsIDPaymentFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
