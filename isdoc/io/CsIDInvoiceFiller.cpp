// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceFiller.h"

#include "isdoc/io/CsGuidHelpers.h"
#include "isdoc/io/detail/CsInvoiceLists.h"
#include "isdoc/model/CsBankAccounts.h"
#include "isdoc/model/CsDeliveryReferences.h"
#include "isdoc/model/CsIDCustomer.h"
#include "isdoc/model/CsIDDeliveryReference.h"
#include "isdoc/model/CsIDInvoiceLine.h"
#include "isdoc/model/CsIDLegalMonetaryTotal.h"
#include "isdoc/model/CsIDNonTaxedDeposit.h"
#include "isdoc/model/CsIDOrderReference.h"
#include "isdoc/model/CsIDOriginalDocRef.h"
#include "isdoc/model/CsIDParty.h"
#include "isdoc/model/CsIDPaymentMeans.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIDSupplier.h"
#include "isdoc/model/CsIDTaxTotal.h"
#include "isdoc/model/CsIDTaxedDeposit.h"
#include "isdoc/model/CsInvoiceLines.h"
#include "isdoc/model/CsIsDocFillFactoryBase.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsNonTaxedDeposits.h"
#include "isdoc/model/CsOrderReferences.h"
#include "isdoc/model/CsOriginalDocReferences.h"
#include "isdoc/model/CsPayments.h"
#include "isdoc/model/CsSupplements.h"
#include "isdoc/model/CsTaxedDeposits.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNode.h"

namespace
{
// A part that its own filler creates when writing (tax total, legal monetary total, payment means).

void WriteOwnPart(CsIsDocBase* part)
{
    // WriteInstance is called here without a filler, unlike in SaveDelivery, so the part needs a
    // filler factory of its own. A null part or one without a factory is skipped.
    if (part && part->HasFillerFactory())
    {
        part->WriteInstance();
    }
}
} // namespace

// 5.1 ------------------------------------------------------------------------------------------------------

CsIDInvoiceFiller::CsIDInvoiceFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIsDocXmlFillerBase(document, factory)
{
}

CsXmlNodePtr CsIDInvoiceFiller::SelectElement()
{
    // The invoice is the root element: selecting it from the root avoids searching the whole tree.
    return GetXmlDoc()->SelectNode(FormatXPath("/%1Invoice"));
}

// Makes only the bare root element with its version attribute. The content comes from Save, which
// works on the node it is given and does not create the root itself.
CsXmlNodePtr CsIDInvoiceFiller::CreateElement()
{
    CsXmlDocPtr document = GetXmlDoc();
    CsXmlNodePtr root = document->AppendChild(document->CreateFreeElement("Invoice"));
    if (root.Ptr())
    {
        AppendAttribute(root, "version", GetDocumentVersion().ToString());
    }
    return root;
}

// Plain text that does not go through FormatXPath. ValidateInstance passes it to the tax total and
// the legal monetary total as their path.
CString CsIDInvoiceFiller::GetElementName()
{
    return "//Invoice";
}

// Reads the invoice group by group, each group looking up its elements from the invoice node.
// SetFilled comes last, so an exception in one of the groups skips the mark; values set before it
// are not undone here.
int CsIDInvoiceFiller::Fill(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* invoice = dynamic_cast<CsIsDocInvoiceBase*>(object);
    if (!invoice || !node.Ptr())
    {
        return 0;
    }
    return CatchXmlErrors(
        [&]
        {
            FillHeader(node, invoice);
            FillOrderReferences(node, invoice);
            FillDeliveryNoteReferences(node, invoice);
            FillCurrencies(node, invoice);
            FillOriginalDocumentReferences(node, invoice);
            FillSupplements(node, invoice);
            FillSupplier(node, invoice);
            FillCustomer(node, invoice);
            FillDelivery(node, invoice);
            FillInvoiceLines(node, invoice);
            FillNonTaxedDeposits(node, invoice);
            FillTaxedDeposits(node, invoice);
            FillTaxTotal(node, invoice);
            FillLegalMonetaryTotal(node, invoice);
            FillPaymentMeans(node, invoice);
            invoice->SetFilled();
            return 1;
        });
}

void CsIDInvoiceFiller::LoadPart(CsXmlNodePtr& node, CsIsDocBase* part, const char* elementTemplate)
{
    // The part is read from the invoice element's own child only: never from an element of the same name
    // elsewhere in the document, such as a copy of an invoice inside "Extensions".
    CsXmlNodePtr element = node->SelectNode(FormatXPathOnce(elementTemplate));
    // A missing element is no error: the part is not loaded and keeps the content it has.
    if (element.Ptr())
    {
        LoadChild(part, element);
    }
}

// Appends the groups in the same order in which Fill reads them. For Fill the order of the groups
// hardly matters, as it finds elements by path, but here elements are appended, so moving a call
// can move its elements in the written document. The result depends on the number of lines only
// after everything has been written: an invoice with 0 lines still gets its header and totals, but
// returns 0.
int CsIDInvoiceFiller::Save(CsIsDocBase* object, CsXmlNodePtr node)
{
    auto* invoice = dynamic_cast<CsIsDocInvoiceBase*>(object);
    if (!invoice || !node.Ptr())
    {
        return 0;
    }
    SaveHeader(node, invoice);
    SaveOrderReferences(node, invoice);
    SaveDeliveryNoteReferences(node, invoice);
    SaveCurrencies(node, invoice);
    SaveOriginalDocumentReferences(node, invoice);
    SaveSupplements(node, invoice);
    SaveSupplier(node, invoice);
    SaveCustomer(node, invoice);
    SaveDelivery(node, invoice);
    SaveInvoiceLines(node, invoice);
    SaveNonTaxedDeposits(node, invoice);
    SaveTaxedDeposits(node, invoice);
    SaveTaxTotal(node, invoice);
    SaveLegalMonetaryTotal(node, invoice);
    SavePaymentMeans(node, invoice);
    // The schema wants at least one line: a document without lines is reported, not written as valid.
    return invoice->GetInvoiceLines()->GetCount() > 0 ? 1 : 0;
}

// Covers the elements that SaveHeaderStart writes, apart from DocumentType, which is not read
// here.
void CsIDInvoiceFiller::FillHeaderStart(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice)
{
    invoice->SetTargetConsolidator(node->GetText(FormatXPath("%1TargetConsolidator")).GetValue());
    invoice->SetClientOnTargetConsolidator(node->GetText(FormatXPath("%1ClientOnTargetConsolidator")).GetValue());
    invoice->SetId(node->GetText(FormatXPath("%1ID")).GetValue());
    invoice->SetGuid(node->GetText(FormatXPath("%1UUID")).GetValue());
}

// Both dates are found by name, so their order in the document does not affect the result.
void CsIDInvoiceFiller::FillHeaderDates(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice)
{
    invoice->SetIssueDate(node->GetDateTime(FormatXPath("%1IssueDate")).GetValue());
    invoice->SetTaxPointDate(node->GetDateTime(FormatXPath("%1TaxPointDate")).GetValue());
}

void CsIDInvoiceFiller::FillNote(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice)
{
    invoice->SetNote(node->GetText(FormatXPath("%1Note")).GetValue());
}

// The document type goes out first, as a number. The last argument of the text elements tells
// required from optional ones: 1 for ID and UUID, 0 for the two consolidator elements.
void CsIDInvoiceFiller::SaveHeaderStart(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice)
{
    AppendValueElement(node, FormatXPath("%1DocumentType"), static_cast<long>(invoice->GetInvoiceDocumentType()));
    AppendTextElement(node, FormatXPath("%1TargetConsolidator"), invoice->GetTargetConsolidator(), 0);
    AppendTextElement(node, FormatXPath("%1ClientOnTargetConsolidator"), invoice->GetClientOnTargetConsolidator(), 0);
    AppendTextElement(node, FormatXPath("%1ID"), invoice->GetId(), 1);
    AppendTextElement(node, FormatXPath("%1UUID"), invoice->GetGuid(), 1);
}

// With 1, IssueDate is written even when the invoice has no date; with 0, TaxPointDate is left out
// in that case. A date of 5 March 2024 becomes 2024-03-05.
void CsIDInvoiceFiller::SaveHeaderDates(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice)
{
    AppendDateElement(node, FormatXPath("%1IssueDate"), invoice->GetIssueDate(), "yyyy-MM-dd", 1);
    AppendDateElement(node, FormatXPath("%1TaxPointDate"), invoice->GetTaxPointDate(), "yyyy-MM-dd", 0);
}

void CsIDInvoiceFiller::SaveNote(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice)
{
    AppendTextElement(node, FormatXPath("%1Note"), invoice->GetNote(), 0);
}

void CsIDInvoiceFiller::FillHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    FillHeaderStart(node, invoice);
    FillHeaderDates(node, invoice);
    FillNote(node, invoice);
}

// The three steps append to the same node, so their order gives the order of the header: type and
// identifiers, then the dates, then the note.
void CsIDInvoiceFiller::SaveHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    SaveHeaderStart(node, invoice);
    SaveHeaderDates(node, invoice);
    SaveNote(node, invoice);
}

// The path names the container and then the item, both relative to the invoice node, so an
// OrderReference outside the invoice's own OrderReferences is not matched.
void CsIDInvoiceFiller::FillOrderReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::FillList<CsOrderRefPtr>(this, node, invoice, invoice->GetOrderReferences(),
                                          "%1OrderReferences/%1OrderReference");
}

void CsIDInvoiceFiller::SaveOrderReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::SaveList(this, node, invoice->GetOrderReferences(), "%1OrderReferences");
}

void CsIDInvoiceFiller::FillDeliveryNoteReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::FillList<CsDeliveryRefPtr>(this, node, invoice, invoice->GetDeliveryReferences(),
                                             "%1DeliveryNoteReferences/%1DeliveryNoteReference");
}

// Only the container is named here, while reading names the item too: the delivery-note filler
// appends its own DeliveryNoteReference to the container it is handed.
void CsIDInvoiceFiller::SaveDeliveryNoteReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::SaveList(this, node, invoice->GetDeliveryReferences(), "%1DeliveryNoteReferences");
}

// A missing element is not told apart from an empty one here: each setter gets whatever GetValue()
// gives, for the two rates as well as for the codes.
void CsIDInvoiceFiller::FillCurrencies(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    invoice->SetLocalCurrencyCode(node->GetText(FormatXPath("%1LocalCurrencyCode")).GetValue());
    invoice->SetForeignCurrencyCode(node->GetText(FormatXPath("%1ForeignCurrencyCode")).GetValue());
    invoice->SetCurrRate(node->GetDecimal(FormatXPath("%1CurrRate")).GetValue());
    invoice->SetRefCurrRate(node->GetDecimal(FormatXPath("%1RefCurrRate")).GetValue());
}

// ForeignCurrencyCode is the one optional element of this group, marked by its 0. The local code
// and both rates go through AppendValueElement, which is given no such flag.
void CsIDInvoiceFiller::SaveCurrencies(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    AppendValueElement(node, FormatXPath("%1LocalCurrencyCode"), invoice->GetLocalCurrencyCode());
    AppendTextElement(node, FormatXPath("%1ForeignCurrencyCode"), invoice->GetForeignCurrencyCode(), 0);
    AppendValueElement(node, FormatXPath("%1CurrRate"), invoice->GetCurrRate());
    AppendValueElement(node, FormatXPath("%1RefCurrRate"), invoice->GetRefCurrRate());
}

// The path has a single step because in this form the reference stands directly under the invoice,
// without a container.
void CsIDInvoiceFiller::FillOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::FillList<CsOriginalDocRefPtr>(this, node, invoice, invoice->GetOriginalDocReferences(),
                                                "%1OriginalDocumentReference");
}

// Reads the form in which a container surrounds the references. It fills the same list of the
// invoice as FillOriginalDocumentReferences and differs only in the path.
void CsIDInvoiceFiller::FillOriginalDocumentReferenceList(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::FillList<CsOriginalDocRefPtr>(this, node, invoice, invoice->GetOriginalDocReferences(),
                                                "%1OriginalDocumentReferences/%1OriginalDocumentReference");
}

// Writes the references in list order under the parent it is given; an empty list adds nothing.
// For each one the element is created first and then handed to WriteChild, and a reference for
// which no element was created is passed over.
void CsIDInvoiceFiller::SaveOriginalDocumentReferenceItems(CsXmlNodePtr& parent, CsIsDocInvoiceBase* invoice)
{
    CsOriginalDocReferencesPtr references = invoice->GetOriginalDocReferences();
    for (int i = 0; i < references->GetCount(); ++i)
    {
        CsOriginalDocRefPtr reference = references->GetAt(i);
        CsXmlNodePtr element = AppendElement(parent, reference.Ptr(), FormatXPath("%1OriginalDocumentReference"), 0);
        if (element.Ptr())
        {
            WriteChild(reference.Ptr(), element);
        }
    }
}

void CsIDInvoiceFiller::SaveOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    // Before 5.3 the schema has room for one reference only, and only one can have been read.
    CsOriginalDocReferencesPtr references = invoice->GetOriginalDocReferences();
    // GetAt(0) below needs at least one entry, so an empty list has to leave here.
    if (references->GetCount() == 0)
    {
        return;
    }
    // Only index 0 is written: of three references in the list, the second and third are left out.
    // SaveOriginalDocumentReferenceItems is the step that goes through the whole list.
    CsOriginalDocRefPtr reference = references->GetAt(0);
    CsXmlNodePtr element = AppendElement(node, reference.Ptr(), FormatXPath("%1OriginalDocumentReference"), 0);
    if (element.Ptr())
    {
        WriteChild(reference.Ptr(), element);
    }
}

void CsIDInvoiceFiller::FillSupplements(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::FillList<CsSupplementPtr>(this, node, invoice, invoice->GetSupplementList(),
                                            "%1SupplementsList/%1Supplement");
}

void CsIDInvoiceFiller::SaveSupplements(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::SaveList(this, node, invoice->GetSupplementList(), "%1SupplementsList");
}

// The supplier filler is handed the invoice element itself, not a child selected here as in
// LoadPart.
void CsIDInvoiceFiller::FillSupplier(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    CsIsDocFillerPtr filler = GetFactory()->GetSupplierFiller();
    if (CsIsDocXmlFillerBase* xml = FromFiller(filler))
    {
        // The node travels inside the filler: LoadInstance gets no node of its own, so the current
        // node has to be set before the call.
        xml->SetCurrentNode(node);
        invoice->GetSupplier()->LoadInstance(filler);
    }
}

void CsIDInvoiceFiller::SaveSupplier(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    WriteChild(invoice->GetSupplier().Ptr(), node);
}

// The customer filler gets the whole invoice element because it deals with two party elements,
// AccountingCustomerParty and BuyerCustomerParty, and is given both names in its own Fill.
void CsIDInvoiceFiller::FillCustomer(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    CsIsDocFillerPtr filler = GetFactory()->GetCustomerFiller();
    if (CsIsDocXmlFillerBase* xml = FromFiller(filler))
    {
        xml->SetCurrentNode(node);
        invoice->GetCustomer()->LoadInstance(filler);
    }
}

// Passes the same invoice element that FillCustomer reads from, so both directions start at the
// same node.
void CsIDInvoiceFiller::SaveCustomer(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    WriteChild(invoice->GetCustomer().Ptr(), node);
}

void CsIDInvoiceFiller::FillDelivery(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    // The party filler reads the "Party" inside the "Delivery" wrapper it is handed, as it writes it.
    CsXmlNodePtr delivery = node->SelectNode(FormatXPath("%1Delivery"));
    CsPartyPtr party = invoice->GetDelivery();
    // Reading needs both: the wrapper to read from and the party to receive the values. If either
    // is missing, the delivery is skipped without failing the invoice.
    if (!delivery.Ptr() || !party.Ptr())
    {
        return;
    }
    CsIsDocFillerPtr filler = GetFactory()->GetPartyFiller();
    if (CsIsDocXmlFillerBase* xml = FromFiller(filler))
    {
        xml->SetCurrentNode(delivery);
        party->LoadInstance(filler);
    }
}

void CsIDInvoiceFiller::SaveDelivery(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    CsPartyPtr party = invoice->GetDelivery();
    CsXmlNodePtr delivery = AppendElement(node, party.Ptr(), FormatXPath("%1Delivery"), 0);
    // Without a wrapper the party has no element to go under, so it is not written either.
    if (!delivery.Ptr())
    {
        return;
    }
    CsIsDocFillerPtr filler = GetFactory()->GetPartyFiller();
    if (CsIsDocXmlFillerBase* xml = FromFiller(filler))
    {
        // Has to come before WriteInstance, and with the wrapper rather than the invoice element;
        // otherwise the party would not land where FillDelivery looks for it.
        xml->SetCurrentNode(delivery);
        party->WriteInstance(filler);
    }
}

// Whether any line was found is not tested here or in Fill. Save and ValidateInstance both look at
// the count and report an empty list.
void CsIDInvoiceFiller::FillInvoiceLines(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::FillList<CsInvoiceLinePtr>(this, node, invoice, invoice->GetInvoiceLines(),
                                             "%1InvoiceLines/%1InvoiceLine");
}

void CsIDInvoiceFiller::SaveInvoiceLines(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    // An empty "InvoiceLines" is refused by the schema; the rule on the lines reports the empty list instead.
    InvoiceLists::SaveList(this, node, invoice->GetInvoiceLines(), "%1InvoiceLines");
}

void CsIDInvoiceFiller::FillNonTaxedDeposits(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::FillList<CsNonTaxedDepositPtr>(this, node, invoice, invoice->GetNonTaxedDeposits(),
                                                 "%1NonTaxedDeposits/%1NonTaxedDeposit");
}

void CsIDInvoiceFiller::SaveNonTaxedDeposits(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::SaveList(this, node, invoice->GetNonTaxedDeposits(), "%1NonTaxedDeposits");
}

// Taxed deposits have a list and a container of their own, separate from the non-taxed ones.
// ValidateInstance checks this list along with the lines.
void CsIDInvoiceFiller::FillTaxedDeposits(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::FillList<CsTaxedDepositPtr>(this, node, invoice, invoice->GetTaxedDeposits(),
                                              "%1TaxedDeposits/%1TaxedDeposit");
}

void CsIDInvoiceFiller::SaveTaxedDeposits(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    InvoiceLists::SaveList(this, node, invoice->GetTaxedDeposits(), "%1TaxedDeposits");
}

void CsIDInvoiceFiller::FillTaxTotal(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    LoadPart(node, invoice->GetTaxTotal().Ptr(), "%1TaxTotal");
}

// The node is left unnamed because it is not needed: the tax total is written through its own
// filler, which WriteOwnPart reaches by way of the part.
void CsIDInvoiceFiller::SaveTaxTotal(CsXmlNodePtr, CsIsDocInvoiceBase* invoice)
{
    WriteOwnPart(invoice->GetTaxTotal().Ptr());
}

// Uses LoadPart like the tax total, so an invoice without this element leaves the totals object as
// it was.
void CsIDInvoiceFiller::FillLegalMonetaryTotal(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    LoadPart(node, invoice->GetLegalMonetaryTotal().Ptr(), "%1LegalMonetaryTotal");
}

void CsIDInvoiceFiller::SaveLegalMonetaryTotal(CsXmlNodePtr, CsIsDocInvoiceBase* invoice)
{
    WriteOwnPart(invoice->GetLegalMonetaryTotal().Ptr());
}

void CsIDInvoiceFiller::FillPaymentMeans(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    LoadPart(node, invoice->GetPaymentMeans().Ptr(), "%1PaymentMeans");
}

void CsIDInvoiceFiller::SavePaymentMeans(CsXmlNodePtr, CsIsDocInvoiceBase* invoice)
{
    CsPaymentMeansPtr means = invoice->GetPaymentMeans();
    // One entry in either list is enough: 0 payments and 1 alternate bank account still write the
    // payment means. Only when both lists are empty is nothing written.
    if (means->GetPayments()->GetCount() > 0 || means->GetAlternateBankAccounts()->GetCount() > 0)
    {
        WriteOwnPart(means.Ptr());
    }
}

// Collects the errors instead of stopping at the first. Each failed check sets the result to 0,
// nothing sets it back to 1, and the next check still runs, so one call can report both a bad UUID
// and missing lines. Only an object of another type returns at once, without adding an error.
int CsIDInvoiceFiller::ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                                        CsIsDocValidationErrors* errors)
{
    auto* invoice = dynamic_cast<CsIsDocInvoiceBase*>(object);
    if (!invoice)
    {
        return 0;
    }
    int result = 1;
    const CString guid = invoice->GetGuid();
    // The format is tested first, so IsNullGuidText sees only text that IsGuidText has accepted.
    // Malformed text and a null GUID are both reported with the same code, InvalidUuid.
    if (!IsGuidText(guid) || IsNullGuidText(guid))
    {
        // For a path of "//Invoice" the error is placed at "//Invoice/UUID".
        AddValidationException(errors, CsIsDocBusinessValidationException(path + "/" + "UUID",
                                                                          BusinessValidationCodes::InvalidUuid,
                                                                          IsDocTypes::Invoice));
        result = 0;
    }
    CsInvoiceLinesPtr lines = invoice->GetInvoiceLines();
    const CString linesPath = GetChildPath(path, "InvoiceLines");
    if (lines->GetCount() == 0)
    {
        AddValidationException(errors, CsIsDocBusinessValidationException(linesPath,
                                                                          BusinessValidationCodes::InvoiceLinesMissing,
                                                                          IsDocTypes::Invoice));
        result = 0;
    }
    // Runs for an empty list too, whose error has been added above. The lines get linesPath and
    // the same error collection, so their own findings are added to those of the invoice.
    if (!lines->Validate(linesPath, document, errors))
    {
        result = 0;
    }
    if (!invoice->GetTaxedDeposits()->Validate(GetChildPath(path, "TaxedDeposits"), document, errors))
    {
        result = 0;
    }
    // The tax total and the legal monetary total are validated through a shorter call: it takes
    // the fixed element name instead of path and does not pass the document.
    if (!invoice->GetTaxTotal()->Validate(GetElementName(), errors))
    {
        result = 0;
    }
    if (!invoice->GetLegalMonetaryTotal()->Validate(GetElementName(), errors))
    {
        result = 0;
    }
    return result;
}
