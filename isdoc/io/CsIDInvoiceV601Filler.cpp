// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceV601Filler.h"

#include "isdoc/io/detail/CsInvoiceLists.h"
#include "isdoc/model/CsInvoiceLines.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsOriginalDocReferences.h"

// Reads and writes a whole invoice by running one method per part in a fixed sequence. Fill and
// Save go through the parts in the same order, so a part added to one needs the matching place in
// the other. The two reference overrides are reached from that sequence by virtual dispatch and
// replace the 5.3 choice between two forms.
CsIDInvoiceV601Filler::CsIDInvoiceV601Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDInvoiceV531Filler(document, factory)
{
}

int CsIDInvoiceV601Filler::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* invoice = dynamic_cast<CsIsDocInvoiceBase*>(object);
    // The cast gives null for a null object as well as for one of another type, so both end here
    // before any part is read.
    if (!invoice || !node.Ptr())
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            FillHeader(node, invoice);
            FillCurrencies(node, invoice);
            FillSupplier(node, invoice);
            FillCustomer(node, invoice);
            FillOrderReferences(node, invoice);
            FillDeliveryNoteReferences(node, invoice);
            FillOriginalDocumentReferences(node, invoice);
            FillDelivery(node, invoice);
            FillInvoiceLines(node, invoice);
            FillNonTaxedDeposits(node, invoice);
            FillTaxedDeposits(node, invoice);
            FillTaxTotal(node, invoice);
            FillLegalMonetaryTotal(node, invoice);
            FillPaymentMeans(node, invoice);
            FillSupplements(node, invoice);
            // Marked last: an exception in any part leaves the lambda before this call.
            invoice->SetFilled();
            return 1;
        });
}

int CsIDInvoiceV601Filler::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* invoice = dynamic_cast<CsIsDocInvoiceBase*>(object);
    if (!invoice || !node.Ptr())
    {
        return 0;
    }
    SaveHeader(node, invoice);
    SaveCurrencies(node, invoice);
    SaveSupplier(node, invoice);
    SaveCustomer(node, invoice);
    SaveOrderReferences(node, invoice);
    SaveDeliveryNoteReferences(node, invoice);
    SaveOriginalDocumentReferences(node, invoice);
    SaveDelivery(node, invoice);
    SaveInvoiceLines(node, invoice);
    SaveNonTaxedDeposits(node, invoice);
    SaveTaxedDeposits(node, invoice);
    SaveTaxTotal(node, invoice);
    SaveLegalMonetaryTotal(node, invoice);
    SavePaymentMeans(node, invoice);
    SaveSupplements(node, invoice);
    // The result depends on the invoice lines, not on the writing. An invoice without lines has
    // gone through every step above and still returns 0; one line is enough for 1.
    return invoice->GetInvoiceLines()->GetCount() > 0 ? 1 : 0;
}

void CsIDInvoiceV601Filler::FillOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    // Does not call the single-element reader first, as the 5.3 method does.
    FillOriginalDocumentReferenceList(node, invoice);
}

void CsIDInvoiceV601Filler::SaveOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    // There is no count test as in 5.3, so a single reference goes through the list writer as
    // well.
    InvoiceLists::SaveList(this, node, invoice->GetOriginalDocReferences(), "%1OriginalDocumentReferences");
}
