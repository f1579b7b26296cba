// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDPaymentMeansFiller.h"

#include "isdoc/model/CsBankAccounts.h"
#include "isdoc/model/CsIDBankAccount.h"
#include "isdoc/model/CsIDPayment.h"
#include "isdoc/model/CsIDPaymentMeans.h"
#include "isdoc/model/CsPayments.h"
#include "xml/CsXmlDoc.h"

// Connects the payment section of the invoice with its two collections, payments and alternative
// bank accounts. SelectElement and CreateElement locate or append the section, and Fill and Save
// then walk the collections and leave each item to its own filler. The two collections are written
// differently: a payment is given the section itself, an account an element prepared for it here.
CsXmlNodePtr CsIDPaymentMeansFiller::SelectElement()
{
    CsXmlDocPtr document = GetXmlDoc();
    return document.Ptr() ? document->SelectNode(FormatXPath("/%1Invoice/%1PaymentMeans")) : CsXmlNodePtr();
}

CsXmlNodePtr CsIDPaymentMeansFiller::CreateElement()
{
    CsXmlDocPtr document = GetXmlDoc();
    if (!document.Ptr())
    {
        return CsXmlNodePtr();
    }
    return AppendEmptyElement(document->GetDocumentRootElement(), FormatXPath("%1PaymentMeans"));
}

int CsIDPaymentMeansFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* means = dynamic_cast<CsIDPaymentMeans*>(object);
            if (!means || !node.Ptr())
            {
                return 0;
            }
            // Neither collection is emptied first, so Fill expects a fresh object; a second call
            // on the same one would add the items again.
            CsPaymentsPtr payments = means->GetPayments();
            CsXmlNodeList paymentElements = node->SelectNodes(FormatXPath("%1Payment"));
            for (int i = 0; i < paymentElements.GetCount(); ++i)
            {
                CsPaymentPtr payment;
                // Add has to come before LoadChild, because the pointer is still empty when it is
                // declared and LoadChild works on the object behind it.
                payments->Add(payment);
                LoadChild(payment.Ptr(), paymentElements.GetNode(i));
            }
            CsBankAccountsPtr accounts = means->GetAlternateBankAccounts();
            CsXmlNodeList accountElements =
                node->SelectNodes(FormatXPath("%1AlternateBankAccounts/%1AlternateBankAccount"));
            for (int i = 0; i < accountElements.GetCount(); ++i)
            {
                CsBankAccountPtr account;
                accounts->Add(account);
                LoadChild(account.Ptr(), accountElements.GetNode(i));
            }
            means->SetFilled();
            return 1;
        });
}

int CsIDPaymentMeansFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    return CatchXmlErrors(
        [&]
        {
            auto* means = dynamic_cast<CsIDPaymentMeans*>(object);
            if (!means)
            {
                return 0;
            }
            CsPaymentsPtr payments = means->GetPayments();
            for (int i = 0; i < payments->GetCount(); ++i)
            {
                CsPaymentPtr payment = payments->GetAt(i);
                // The payment filler appends its own "Payment" element, so it gets the parent
                // node. Creating the element here as well would nest one "Payment" inside another.
                WriteChild(payment.Ptr(), node);
            }
            CsBankAccountsPtr accounts = means->GetAlternateBankAccounts();
            // Without accounts the container is left out, so no empty "AlternateBankAccounts"
            // appears in the file.
            if (accounts->GetCount() > 0)
            {
                CsXmlNodePtr container = AppendEmptyElement(node, FormatXPath("%1AlternateBankAccounts"));
                for (int i = 0; i < accounts->GetCount(); ++i)
                {
                    CsBankAccountPtr account = accounts->GetAt(i);
                    CsXmlNodePtr element =
                        AppendElement(container, account.Ptr(), FormatXPath("%1AlternateBankAccount"), 0);
                    // AppendElement may return no element for an account, and that account is then
                    // skipped.
                    if (element.Ptr())
                    {
                        WriteChild(account.Ptr(), element);
                    }
                }
            }
            return 1;
        });
}

// Accepts every object: nothing is examined and nothing is added to the error list.
int CsIDPaymentMeansFiller::ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*)
{
    return 1;
}
