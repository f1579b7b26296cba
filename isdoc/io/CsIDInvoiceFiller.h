// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIsDocInvoiceBase;

// The root filler of an ISDOC document: reads the whole "Invoice" element into the invoice model and writes
// the model back as one. It handles the header elements itself and hands every other part to the filler of
// that part, in the element order of the document's version; it also carries the document-level business
// rules (the UUID, a document without lines, and the rules of the lines, taxed deposits and totals).
//
// This class serves ISDOC 5.1; the version classes derive from it in a chain (CsIDInvoiceV52Filler to
// CsIDInvoiceV601Filler) and change only what their version changed.
class FAKTURON_API CsIDInvoiceFiller : public CsIsDocXmlFillerBase
{
public:
    CsIDInvoiceFiller(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    // The root element "Invoice" with the attribute "version" of the factory's version.
    CsXmlNodePtr CreateElement() override;
    // Reads every part in the order of the version; XML errors stop the read and give 0, the parts read
    // until then stay and the invoice is not marked filled.
    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    // Writes every part; 0 when the document cannot be written valid (it has no invoice line).
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
    CsXmlNodePtr SelectElement() override;
    // "//Invoice", the root of every validation path.
    CString GetElementName() override;

    // The steps of Fill and Save, each with the invoice element and the invoice.
    virtual void FillHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillOrderReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveOrderReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillDeliveryNoteReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveDeliveryNoteReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillCurrencies(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveCurrencies(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillSupplements(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveSupplements(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveSupplier(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillCustomer(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveCustomer(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillDelivery(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveDelivery(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillInvoiceLines(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveInvoiceLines(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillNonTaxedDeposits(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveNonTaxedDeposits(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillTaxedDeposits(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveTaxedDeposits(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillTaxTotal(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveTaxTotal(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillLegalMonetaryTotal(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveLegalMonetaryTotal(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillPaymentMeans(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SavePaymentMeans(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillSupplier(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);

protected:
    int ValidateInstance(CString path, CsIsDocBase* object, CsIsDocDocumentBase* document,
                         CsIsDocValidationErrors* errors) override;

    // Header rows shared by the versions: those before "IssuingSystem", the two dates, and "Note".
    void FillHeaderStart(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice);
    void FillHeaderDates(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice);
    void FillNote(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice);
    void SaveHeaderStart(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice);
    void SaveHeaderDates(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice);
    void SaveNote(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice);
    // Each original-document reference as its own element under parent (the invoice element, or the
    // "OriginalDocumentReferences" list element).
    void SaveOriginalDocumentReferenceItems(CsXmlNodePtr& parent, CsIsDocInvoiceBase* invoice);
    // Reads every "OriginalDocumentReference" under the list element "OriginalDocumentReferences".
    void FillOriginalDocumentReferenceList(CsXmlNodePtr& node, CsIsDocInvoiceBase* invoice);
    // Reads part through its filler from the child element of node the template names; nothing when the
    // invoice element has no such child.
    void LoadPart(CsXmlNodePtr& node, CsIsDocBase* part, const char* elementTemplate);
};
