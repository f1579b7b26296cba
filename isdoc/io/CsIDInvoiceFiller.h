// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

class CsIsDocInvoiceBase;

// The root filler of an ISDOC document: reads the whole "Invoice" element into the invoice model and writes
// the model back as one. It handles the header elements itself and hands every other part to the filler of
// that part, in the element order of the document's version; it also carries the document-level business
// rules (the UUID, a document without lines, and the rules of the lines, taxed deposits and totals).
//
// This class serves ISDOC 5.1; the version classes below derive from it in a chain and change only what
// their version changed. The chain shares this file because each step is a few rows.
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
};

// ISDOC 5.2: "IssuingSystem" between "UUID" and "IssueDate".
class FAKTURON_API CsIDInvoiceV52Filler : public CsIDInvoiceFiller
{
public:
    CsIDInvoiceV52Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    void FillHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    void SaveHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    virtual void SaveIssuingSystem(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillIssuingSystem(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
};

// ISDOC 5.2.1, 5.2.2 and 5.2.3: as 5.2.
class FAKTURON_API CsIDInvoiceV521Filler : public CsIDInvoiceV52Filler
{
public:
    CsIDInvoiceV521Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);
};

class FAKTURON_API CsIDInvoiceV522Filler : public CsIDInvoiceV521Filler
{
public:
    CsIDInvoiceV522Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);
};

class FAKTURON_API CsIDInvoiceV523Filler : public CsIDInvoiceV522Filler
{
public:
    CsIDInvoiceV523Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);
};

// ISDOC 5.3 and 5.3.1: "VATApplicable" and "ElectronicPossibilityAgreementReference" after "TaxPointDate";
// the original-document references may also be the list "OriginalDocumentReferences".
class FAKTURON_API CsIDInvoiceV53Filler : public CsIDInvoiceV523Filler
{
public:
    CsIDInvoiceV53Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    void FillHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    void SaveHeader(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    // Reads the single element or the list form; writes one reference as the single element and several
    // as the list, so that every reference read is written back.
    void FillOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    void SaveOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    virtual void FillVATApplicable(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveVATApplicable(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void FillElectronicPossibilityAgreementReference(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
    virtual void SaveElectronicPossibilityAgreementReference(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice);
};

// The base of the 6.x invoice filler; changes nothing of 5.3.
class FAKTURON_API CsIDInvoiceV531Filler : public CsIDInvoiceV53Filler
{
public:
    CsIDInvoiceV531Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);
};

// ISDOC 6.0.1 and 6.0.2: the header of 5.3, the parts in the 6.x order (parties first, supplements last),
// and the original-document references always as the list "OriginalDocumentReferences".
class FAKTURON_API CsIDInvoiceV601Filler : public CsIDInvoiceV531Filler
{
public:
    CsIDInvoiceV601Filler(CsXmlDocPtr document, CsIsDocFillFactoryBase* factory);

    int Fill(CsIsDocBase* object, CsXmlNodePtr node) override;
    int Save(CsIsDocBase* object, CsXmlNodePtr node) override;
    void FillOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
    void SaveOriginalDocumentReferences(CsXmlNodePtr node, CsIsDocInvoiceBase* invoice) override;
};
