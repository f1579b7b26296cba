// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDBankPaymentDetailFiller.h"

#include "isdoc/model/CsIDBankAccount.h"
#include "isdoc/model/CsIDBankPaymentDetail.h"
#include "xml/CsXmlNode.h"

// Moves the details of a bank transfer between the model and XML, handling the due date and the
// symbols itself and leaving the bank account to a child filler. LoadChild and WriteChild get the
// same node as this filler, because the account's elements lie directly beside the date and the
// symbols. Both directions work inside CatchXmlErrors and return 0 for an object of another type.
int CsIDBankPaymentDetailFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* detail = dynamic_cast<CsIDBankPaymentDetail*>(object);
            if (!detail || !node.Ptr())
            {
                return 0;
            }
            detail->SetDate(node->GetDateTime(FormatXPath("%1PaymentDueDate")).GetValue());
            CsBankAccountPtr account = detail->GetBankAccount();
            LoadChild(account.Ptr(), node);
            detail->SetVariableSymbol(node->GetText(FormatXPath("%1VariableSymbol")).GetValue());
            detail->SetConstantSymbol(node->GetText(FormatXPath("%1ConstantSymbol")).GetValue());
            detail->SetSpecificSymbol(node->GetText(FormatXPath("%1SpecificSymbol")).GetValue());
            detail->SetFilled();
            return 1;
        });
}

// The order inside "Details" is the schema's: due date, the account's five elements, the three symbols.
int CsIDBankPaymentDetailFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* detail = dynamic_cast<CsIDBankPaymentDetail*>(object);
            if (!detail)
            {
                return 0;
            }
            AppendDateElement(node, FormatXPath("%1PaymentDueDate"), detail->GetDate(), "yyyy-MM-dd", 0);
            CsBankAccountPtr account = detail->GetBankAccount();
            // The account's elements are appended to this same node, so the call must stay between
            // the date and the symbols to keep the order.
            WriteChild(account.Ptr(), node);
            // The final 0 leaves out an empty symbol; a 1 there would write an empty element.
            AppendTextElement(node, FormatXPath("%1VariableSymbol"), detail->GetVariableSymbol(), 0);
            AppendTextElement(node, FormatXPath("%1ConstantSymbol"), detail->GetConstantSymbol(), 0);
            AppendTextElement(node, FormatXPath("%1SpecificSymbol"), detail->GetSpecificSymbol(), 0);
            return 1;
        });
}

int CsIDBankPaymentDetailFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    // Passes without looking at the date, the account or the symbols.
    return 1;
}
