// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"
#include "isdoc/model/CsIDCompanyContact.h"
#include "isdoc/model/CsIDParty.h"
#include "xml/CsXmlNode.h"

// What the supplier and the customer filler share: both hold an accounting party and an invoicing party in
// two wrapper elements directly under the invoice element.
namespace company_contact_io
{
// Reads both parties from the wrappers below the invoice element; a missing wrapper leaves its party
// unfilled.
inline int Fill(CsIsDocXmlFillerBase& filler, CsIsDocBase* object, CsXmlNodePtr invoice, const char* accounting,
                const char* invoicing)
{
    auto* contact = dynamic_cast<CsIDCompanyContact*>(object);
    if (!contact || !invoice.Ptr())
    {
        return 0;
    }
    CsPartyPtr accountingParty = contact->GetAccountingParty();
    CsPartyPtr invoicingParty = contact->GetInvoicingParty();
    filler.LoadChild(accountingParty.Ptr(), invoice->SelectNode(filler.FormatXPath(accounting)));
    filler.LoadChild(invoicingParty.Ptr(), invoice->SelectNode(filler.FormatXPath(invoicing)));
    contact->SetFilled();
    return 1;
}

// The accounting party's wrapper is always written (empty for an unfilled party), the invoicing party's
// only when that party is filled.
inline int Save(CsIsDocXmlFillerBase& filler, CsIsDocBase* object, CsXmlNodePtr invoice, const char* accounting,
                const char* invoicing)
{
    auto* contact = dynamic_cast<CsIDCompanyContact*>(object);
    if (!contact)
    {
        return 0;
    }
    CsPartyPtr accountingParty = contact->GetAccountingParty();
    CsPartyPtr invoicingParty = contact->GetInvoicingParty();
    filler.WriteChild(accountingParty.Ptr(),
                      filler.AppendElement(invoice, accountingParty.Ptr(), filler.FormatXPath(accounting), 1));
    filler.WriteChild(invoicingParty.Ptr(),
                      filler.AppendElement(invoice, invoicingParty.Ptr(), filler.FormatXPath(invoicing), 0));
    return 1;
}
} // namespace company_contact_io
