// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIDInvoiceV53Filler.h"

#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsOriginalDocReferences.h"
#include "xml/CsXmlNode.h"

// Reads and writes an invoice header with two extra elements, and original-document references in
// either of two shapes. FillHeader and SaveHeader run the inherited header steps in the same
// sequence and slot the new steps between the dates and the note. The new save steps append to the
// node they are given, so their place in SaveHeader decides where their elements land. For the
// references, the methods of CsIDInvoiceFiller handle the single element and the list form is
// added beside them.
CsIDInvoiceV53Filler::CsIDInvoiceV53Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory)
    : CsIDInvoiceV523Filler(document, factory)
{
}

void CsIDInvoiceV53Filler::FillVATApplicable(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    invoice->SetVATApplicable(node->GetBool(FormatXPath("%1VATApplicable")).GetValue());
}

void CsIDInvoiceV53Filler::SaveVATApplicable(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    // Written as the number 1 or 0, and appended for a false flag too, so the element is present
    // in both cases.
    node->AppendChild(node->CreateFreeElement(FormatXPath("%1VATApplicable"), invoice->IsVATApplicable() ? 1 : 0));
}

void CsIDInvoiceV53Filler::FillElectronicPossibilityAgreementReference(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    invoice->SetElectronicPossibilityAgreementReference(
        node->GetText(FormatXPath("%1ElectronicPossibilityAgreementReference")).GetValue());
}

void CsIDInvoiceV53Filler::SaveElectronicPossibilityAgreementReference(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    AppendValueElement(node, FormatXPath("%1ElectronicPossibilityAgreementReference"),
                       invoice->GetElectronicPossibilityAgreementReference());
}

void CsIDInvoiceV53Filler::FillHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    FillHeaderStart(node, invoice);
    FillIssuingSystem(node, invoice);
    FillHeaderDates(node, invoice);
    FillVATApplicable(node, invoice);
    FillElectronicPossibilityAgreementReference(node, invoice);
    FillNote(node, invoice);
}

void CsIDInvoiceV53Filler::SaveHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    SaveHeaderStart(node, invoice);
    SaveIssuingSystem(node, invoice);
    SaveHeaderDates(node, invoice);
    SaveVATApplicable(node, invoice);
    SaveElectronicPossibilityAgreementReference(node, invoice);
    SaveNote(node, invoice);
}

void CsIDInvoiceV53Filler::FillOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    // Both readers run one after the other, without a test for which form the node holds.
    CsIDInvoiceFiller::FillOriginalDocumentReferences(node, invoice);
    FillOriginalDocumentReferenceList(node, invoice);
}

void CsIDInvoiceV53Filler::SaveOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice)
{
    CsOriginalDocReferencesPtr references = invoice->GetOriginalDocReferences();
    // Zero or one reference goes to the single-element writer, so an empty collection creates no
    // list element here. With 3 references, one "OriginalDocumentReferences" element is appended
    // and the items are written into it.
    if (references->GetCount() <= 1)
    {
        CsIDInvoiceFiller::SaveOriginalDocumentReferences(node, invoice);
        return;
    }
    CsXmlNodePtr list = AppendEmptyElement(node, FormatXPath("%1OriginalDocumentReferences"));
    SaveOriginalDocumentReferenceItems(list, invoice);
}
