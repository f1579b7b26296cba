// SPDX-License-Identifier: MIT
#pragma once

#include "common/Decimal.h"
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
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "isdoc/model/CsNonTaxedDeposits.h"
#include "isdoc/model/CsOrderReferences.h"
#include "isdoc/model/CsOriginalDocReferences.h"
#include "isdoc/model/CsSupplements.h"
#include "isdoc/model/CsTaxedDeposits.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"

// An ISDOC invoice document with every header value, party, total and list; the six document kinds
// derive from it and differ only in their DocumentType. A new invoice holds all its parts and lists,
// empty, and is their parent and owner.
class FAKTURON_API CsIsDocInvoiceBase : public CsIsDocDocumentBase
{
public:
    CsIsDocInvoiceBase();
    // The copy owns copies of every part and of every list element; it shares only the factory.
    CsIsDocInvoiceBase(const CsIsDocInvoiceBase& other);
    ~CsIsDocInvoiceBase() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;
    // The ISDOC DocumentType of the kind; -1 for this base itself.
    virtual int GetInvoiceDocumentType();

    COleDateTime GetIssueDate();
    void SetIssueDate(COleDateTime value);
    COleDateTime GetTaxPointDate();
    void SetTaxPointDate(COleDateTime value);
    int IsVATApplicable() const;
    // Any non-zero value is stored as 1.
    void SetVATApplicable(int value);
    CString GetElectronicPossibilityAgreementReference() const;
    void SetElectronicPossibilityAgreementReference(const CString& value);
    // The document's UUID.
    CString GetGuid();
    void SetGuid(CString value);
    // The document number.
    CString GetId();
    void SetId(CString value);
    CString GetTargetConsolidator();
    void SetTargetConsolidator(CString value);
    CString GetClientOnTargetConsolidator();
    void SetClientOnTargetConsolidator(CString value);
    CString GetIssuingSystem();
    void SetIssuingSystem(CString value);
    CString GetNote();
    void SetNote(CString value);
    CString GetLocalCurrencyCode();
    void SetLocalCurrencyCode(CString value);
    CString GetForeignCurrencyCode();
    void SetForeignCurrencyCode(CString value);
    Decimal GetCurrRate();
    void SetCurrRate(Decimal value);
    Decimal GetRefCurrRate();
    void SetRefCurrRate(Decimal value);

    // The setters of the parts ignore an empty handle, except SetDelivery: a document may have no
    // delivery party, and an empty handle removes it.
    CsCustomerPtr GetCustomer();
    void SetCustomer(CsCustomerPtr value);
    CsPartyPtr GetDelivery();
    void SetDelivery(CsPartyPtr value);
    CsSupplierPtr GetSupplier();
    void SetSupplier(CsSupplierPtr value);
    CsTaxTotalPtr GetTaxTotal();
    void SetTaxTotal(CsTaxTotalPtr value);
    CsLegalMonetaryTotalPtr GetLegalMonetaryTotal();
    void SetLegalMonetaryTotal(CsLegalMonetaryTotalPtr value);
    CsPaymentMeansPtr GetPaymentMeans();
    void SetPaymentMeans(CsPaymentMeansPtr value);

    // The lists themselves: their elements are added and removed through them.
    CsOrderReferencesPtr GetOrderReferences();
    CsDeliveryReferencesPtr GetDeliveryReferences();
    CsSupplementsPtr GetSupplementList();
    CsNonTaxedDepositsPtr GetNonTaxedDeposits();
    CsTaxedDepositsPtr GetTaxedDeposits();
    CsInvoiceLinesPtr GetInvoiceLines();
    CsOriginalDocReferencesPtr GetOriginalDocReferences();

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;
    // Reading a document from XML is the factory's work: this loads nothing and says so with 0.
    int LoadDocumentInternal(CString path, int flag) override;
    virtual void SetChildParentHierarchy();

private:
    COleDateTime m_dtIssueDate;
    COleDateTime m_dtTaxPointDate;
    int m_bVATApplicable = 0;
    CString m_strElectronicPossibilityAgreementReference;
    CString m_strGuid;
    CString m_strId;
    CString m_strTargetConsolidator;
    CString m_strClientOnTargetConsolidator;
    CString m_strIssuingSystem;
    CString m_strNote;
    CString m_strLocalCurrencyCode;
    CString m_strForeignCurrencyCode;
    Decimal m_decCurrRate;
    Decimal m_decRefCurrRate;
    CsCustomerPtr m_hCustomer;
    CsPartyPtr m_hDelivery;
    CsSupplierPtr m_hSupplier;
    CsOrderReferencesPtr m_hOrderReferences;
    CsDeliveryReferencesPtr m_hDeliveryReferences;
    CsSupplementsPtr m_hSupplements;
    CsNonTaxedDepositsPtr m_hNonTaxedDeposits;
    CsTaxedDepositsPtr m_hTaxedDeposits;
    CsTaxTotalPtr m_hTaxTotal;
    CsLegalMonetaryTotalPtr m_hLegalMonetaryTotal;
    CsPaymentMeansPtr m_hPaymentMeans;
    CsInvoiceLinesPtr m_hInvoiceLines;
    CsOriginalDocReferencesPtr m_hOriginalDocReferences;
};
