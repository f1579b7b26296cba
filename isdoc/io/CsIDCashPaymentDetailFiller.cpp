// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDCashPaymentDetailFiller.h"

#include "isdoc/model/CsIDCashPaymentDetail.h"
#include "xml/CsXmlNode.h"

// Moves the document number and issue date of a cash payment between a CsIDCashPaymentDetail and
// its XML element. Fill reads both values and only then marks the object filled; Save appends them
// to the element it is given, the number first. Both return 0 for an object of another type, and
// both do their work inside CatchXmlErrors.
int CsIDCashPaymentDetailFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* detail = dynamic_cast<CsIDCashPaymentDetail*>(object);
            if (!detail || !node.Ptr())
            {
                return 0;
            }
            detail->SetDocumentId(node->GetText(FormatXPath("%1DocumentID")).GetValue());
            detail->SetDate(node->GetDateTime(FormatXPath("%1IssueDate")).GetValue());
            detail->SetFilled();
            return 1;
        });
}

int CsIDCashPaymentDetailFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* detail = dynamic_cast<CsIDCashPaymentDetail*>(object);
            if (!detail)
            {
                return 0;
            }
            AppendValueElement(node, FormatXPath("%1DocumentID"), detail->GetDocumentId());
            AppendValueElement(node, FormatXPath("%1IssueDate"), detail->GetDate(), "yyyy-MM-dd");
            return 1;
        });
}

int CsIDCashPaymentDetailFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    // Nothing is checked here, so this part passes validation whatever it holds.
    return 1;
}
