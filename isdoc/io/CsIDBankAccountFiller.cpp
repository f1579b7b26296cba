// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDBankAccountFiller.h"

#include "isdoc/model/CsIDBankAccount.h"
#include "xml/CsXmlNode.h"

// Copies the five text fields of a bank account between the model and the children of the node it
// is given. Save creates no enclosing element, so the caller decides where the fields land among
// other content. Both directions work inside CatchXmlErrors and return 0, before touching any
// field, when the object is not a bank account.
int CsIDBankAccountFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* account = dynamic_cast<CsIDBankAccount*>(object);
            if (!account || !node.Ptr())
            {
                return 0;
            }
            account->SetId(node->GetText(FormatXPath("%1ID")).GetValue());
            account->SetBankCode(node->GetText(FormatXPath("%1BankCode")).GetValue());
            account->SetName(node->GetText(FormatXPath("%1Name")).GetValue());
            account->SetIBAN(node->GetText(FormatXPath("%1IBAN")).GetValue());
            account->SetBIC(node->GetText(FormatXPath("%1BIC")).GetValue());
            // Comes last, so an exception from one of the reads above skips the mark.
            account->SetFilled();
            return 1;
        });
}

int CsIDBankAccountFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* account = dynamic_cast<CsIDBankAccount*>(object);
            if (!account)
            {
                return 0;
            }
            // The order of these calls is the order of the elements in the document.
            AppendValueElement(node, FormatXPath("%1ID"), account->GetId());
            AppendValueElement(node, FormatXPath("%1BankCode"), account->GetBankCode());
            AppendValueElement(node, FormatXPath("%1Name"), account->GetName());
            AppendValueElement(node, FormatXPath("%1IBAN"), account->GetIBAN());
            AppendValueElement(node, FormatXPath("%1BIC"), account->GetBIC());
            return 1;
        });
}

int CsIDBankAccountFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    // Accounts have no business rule here: even one with all fields empty passes.
    return 1;
}
