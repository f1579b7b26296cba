// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocInvoiceBase.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Keeps the header values, parts and lists of an invoice document and links each part and list to
// the document as its parent. Both constructors build the members first and then run
// SetChildParentHierarchy. Afterwards the value setters mark the document dirty and store, while
// the part setters also deal with the parent link. Lists have getters only, so their content is
// changed through the returned handle. Derived kinds supply their number through
// GetInvoiceDocumentType.
CsIsDocInvoiceBase::CsIsDocInvoiceBase()
{
    SetChildParentHierarchy();
}

// Parts and list elements are copied, not shared: a shared part would be re-linked to the copy, keep naming
// it after it is gone, and change with it. An empty delivery party stays empty.
CsIsDocInvoiceBase::CsIsDocInvoiceBase(const CsIsDocInvoiceBase& other)
    : CsIsDocDocumentBase(other), m_dtIssueDate(other.m_dtIssueDate), m_dtTaxPointDate(other.m_dtTaxPointDate),
      m_bVATApplicable(other.m_bVATApplicable),
      m_strElectronicPossibilityAgreementReference(other.m_strElectronicPossibilityAgreementReference),
      m_strGuid(other.m_strGuid), m_strId(other.m_strId), m_strTargetConsolidator(other.m_strTargetConsolidator),
      m_strClientOnTargetConsolidator(other.m_strClientOnTargetConsolidator),
      m_strIssuingSystem(other.m_strIssuingSystem), m_strNote(other.m_strNote),
      m_strLocalCurrencyCode(other.m_strLocalCurrencyCode), m_strForeignCurrencyCode(other.m_strForeignCurrencyCode),
      m_decCurrRate(other.m_decCurrRate), m_decRefCurrRate(other.m_decRefCurrRate),
      m_hCustomer(other.m_hCustomer.Clone()), m_hDelivery(other.m_hDelivery.Clone()),
      m_hSupplier(other.m_hSupplier.Clone()), m_hOrderReferences(CopyListOwnedBy(other.m_hOrderReferences, this)),
      m_hDeliveryReferences(CopyListOwnedBy(other.m_hDeliveryReferences, this)),
      m_hSupplements(CopyListOwnedBy(other.m_hSupplements, this)),
      m_hNonTaxedDeposits(CopyListOwnedBy(other.m_hNonTaxedDeposits, this)),
      m_hTaxedDeposits(CopyListOwnedBy(other.m_hTaxedDeposits, this)), m_hTaxTotal(other.m_hTaxTotal.Clone()),
      m_hLegalMonetaryTotal(other.m_hLegalMonetaryTotal.Clone()), m_hPaymentMeans(other.m_hPaymentMeans.Clone()),
      m_hInvoiceLines(CopyListOwnedBy(other.m_hInvoiceLines, this)),
      m_hOriginalDocReferences(CopyListOwnedBy(other.m_hOriginalDocReferences, this))
{
    // Runs in the body because the cloned parts and lists must exist before they can be linked to
    // this copy. A virtual call made during construction stops at this class, so an override in a
    // derived kind is not reached from here.
    SetChildParentHierarchy();
}

CsIsDocInvoiceBase::~CsIsDocInvoiceBase() = default;

void CsIsDocInvoiceBase::SetChildParentHierarchy()
{
    SetParent(m_hCustomer.Ptr());
    SetParent(m_hSupplier.Ptr());
    SetParent(m_hTaxTotal.Ptr());
    SetParent(m_hLegalMonetaryTotal.Ptr());
    SetParent(m_hPaymentMeans.Ptr());
    // The delivery party belongs to the document like the other parties: without the link it would
    // reach neither the document nor its factory.
    SetParent(m_hDelivery.Ptr());
    // Each list is told its parent directly, through its own handle, so all seven list handles
    // must hold a list by this point.
    m_hOrderReferences->SetParent(this);
    m_hDeliveryReferences->SetParent(this);
    m_hSupplements->SetParent(this);
    m_hNonTaxedDeposits->SetParent(this);
    m_hTaxedDeposits->SetParent(this);
    m_hInvoiceLines->SetParent(this);
    m_hOriginalDocReferences->SetParent(this);
}

CsIsDocFillerPtr CsIsDocInvoiceBase::GetInstanceFiller()
{
    // The filler is chosen by naming a member function of the factory, which the helper receives
    // as a pointer. Kinds that do not override this method share the invoice filler.
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetInvoiceFiller);
}

// The fragment kind is not the DocumentType: a CsIsDocTaxableAdvancePaymentNote reports 1 here,
// like a plain invoice, but 5 from GetInvoiceDocumentType.
int CsIsDocInvoiceBase::GetFragmentType()
{
    return IsDocTypes::Invoice;
}

// The value equals IsDocInvoiceTypes::Unknown and lies outside the 1 to 6 of the real kinds, so a
// derived kind that does not override this method reports itself as unknown.
int CsIsDocInvoiceBase::GetInvoiceDocumentType()
{
    return -1;
}

// The offered parent is not looked at: the answer is 0 for every argument, null included.
int CsIsDocInvoiceBase::IsAssignableTo(CsIsDocBase*)
{
    return 0;
}

// Neither argument is read, so the result is 0 for any path and the document's values stay as they
// were.
int CsIsDocInvoiceBase::LoadDocumentInternal(CString, int)
{
    return 0;
}

COleDateTime CsIsDocInvoiceBase::GetIssueDate()
{
    return m_dtIssueDate;
}

void CsIsDocInvoiceBase::SetIssueDate(COleDateTime value)
{
    // The new value is not compared with the old one, so setting the date the document already has
    // marks it dirty too. The other value setters work the same way.
    SetDirty();
    m_dtIssueDate = value;
}

COleDateTime CsIsDocInvoiceBase::GetTaxPointDate()
{
    return m_dtTaxPointDate;
}

void CsIsDocInvoiceBase::SetTaxPointDate(COleDateTime value)
{
    SetDirty();
    m_dtTaxPointDate = value;
}

int CsIsDocInvoiceBase::IsVATApplicable() const
{
    return m_bVATApplicable;
}

void CsIsDocInvoiceBase::SetVATApplicable(int value)
{
    SetDirty();
    // Folds 5 or -1 to 1, so that a caller may compare the result of IsVATApplicable with 1 and
    // not just with 0.
    m_bVATApplicable = value != 0 ? 1 : 0;
}

CString CsIsDocInvoiceBase::GetElectronicPossibilityAgreementReference() const
{
    return m_strElectronicPossibilityAgreementReference;
}

void CsIsDocInvoiceBase::SetElectronicPossibilityAgreementReference(const CString& value)
{
    SetDirty();
    m_strElectronicPossibilityAgreementReference = value;
}

CString CsIsDocInvoiceBase::GetGuid()
{
    return m_strGuid;
}

// The text is stored as given: its form is not checked here, and an empty text is accepted.
void CsIsDocInvoiceBase::SetGuid(CString value)
{
    SetDirty();
    m_strGuid = value;
}

CString CsIsDocInvoiceBase::GetId()
{
    return m_strId;
}

void CsIsDocInvoiceBase::SetId(CString value)
{
    SetDirty();
    m_strId = value;
}

CString CsIsDocInvoiceBase::GetTargetConsolidator()
{
    return m_strTargetConsolidator;
}

void CsIsDocInvoiceBase::SetTargetConsolidator(CString value)
{
    SetDirty();
    m_strTargetConsolidator = value;
}

CString CsIsDocInvoiceBase::GetClientOnTargetConsolidator()
{
    return m_strClientOnTargetConsolidator;
}

void CsIsDocInvoiceBase::SetClientOnTargetConsolidator(CString value)
{
    SetDirty();
    m_strClientOnTargetConsolidator = value;
}

CString CsIsDocInvoiceBase::GetIssuingSystem()
{
    return m_strIssuingSystem;
}

void CsIsDocInvoiceBase::SetIssuingSystem(CString value)
{
    SetDirty();
    m_strIssuingSystem = value;
}

CString CsIsDocInvoiceBase::GetNote()
{
    return m_strNote;
}

void CsIsDocInvoiceBase::SetNote(CString value)
{
    SetDirty();
    m_strNote = value;
}

CString CsIsDocInvoiceBase::GetLocalCurrencyCode()
{
    return m_strLocalCurrencyCode;
}

void CsIsDocInvoiceBase::SetLocalCurrencyCode(CString value)
{
    SetDirty();
    m_strLocalCurrencyCode = value;
}

CString CsIsDocInvoiceBase::GetForeignCurrencyCode()
{
    return m_strForeignCurrencyCode;
}

// Changes the code alone. The two rates keep their values, so a caller that switches currency sets
// them separately.
void CsIsDocInvoiceBase::SetForeignCurrencyCode(CString value)
{
    SetDirty();
    m_strForeignCurrencyCode = value;
}

Decimal CsIsDocInvoiceBase::GetCurrRate()
{
    return m_decCurrRate;
}

void CsIsDocInvoiceBase::SetCurrRate(Decimal value)
{
    SetDirty();
    m_decCurrRate = value;
}

Decimal CsIsDocInvoiceBase::GetRefCurrRate()
{
    return m_decRefCurrRate;
}

void CsIsDocInvoiceBase::SetRefCurrRate(Decimal value)
{
    SetDirty();
    m_decRefCurrRate = value;
}

// The handle leads to the document's own customer, not to a clone, so a change made through it is
// a change to this document. The same holds for the other part getters.
CsCustomerPtr CsIsDocInvoiceBase::GetCustomer()
{
    return m_hCustomer;
}

void CsIsDocInvoiceBase::SetCustomer(CsCustomerPtr value)
{
    // SetChildPart leaves the present customer in place when the handle is empty, so a customer
    // can be exchanged but not removed.
    SetChildPart(m_hCustomer, value);
}

// The result may be an empty handle, so test it before use.
CsPartyPtr CsIsDocInvoiceBase::GetDelivery()
{
    return m_hDelivery;
}

void CsIsDocInvoiceBase::SetDelivery(CsPartyPtr value)
{
    // SetChildPart is not used here because it would ignore an empty handle, which must be stored
    // to remove the party. With an empty handle there is no object to link, so only the link is
    // skipped. Linking comes before the assignment: should it throw, the former party is still in
    // place.
    if (value.Ptr() != nullptr)
    {
        SetParent(value.Ptr());
    }
    // Reached with an empty handle as well, because removing the delivery party also changes the
    // document.
    SetDirty();
    m_hDelivery = value;
}

CsSupplierPtr CsIsDocInvoiceBase::GetSupplier()
{
    return m_hSupplier;
}

void CsIsDocInvoiceBase::SetSupplier(CsSupplierPtr value)
{
    SetChildPart(m_hSupplier, value);
}

CsTaxTotalPtr CsIsDocInvoiceBase::GetTaxTotal()
{
    return m_hTaxTotal;
}

void CsIsDocInvoiceBase::SetTaxTotal(CsTaxTotalPtr value)
{
    SetChildPart(m_hTaxTotal, value);
}

CsLegalMonetaryTotalPtr CsIsDocInvoiceBase::GetLegalMonetaryTotal()
{
    return m_hLegalMonetaryTotal;
}

void CsIsDocInvoiceBase::SetLegalMonetaryTotal(CsLegalMonetaryTotalPtr value)
{
    SetChildPart(m_hLegalMonetaryTotal, value);
}

CsPaymentMeansPtr CsIsDocInvoiceBase::GetPaymentMeans()
{
    return m_hPaymentMeans;
}

void CsIsDocInvoiceBase::SetPaymentMeans(CsPaymentMeansPtr value)
{
    SetChildPart(m_hPaymentMeans, value);
}

CsOrderReferencesPtr CsIsDocInvoiceBase::GetOrderReferences()
{
    return m_hOrderReferences;
}

CsDeliveryReferencesPtr CsIsDocInvoiceBase::GetDeliveryReferences()
{
    return m_hDeliveryReferences;
}

CsSupplementsPtr CsIsDocInvoiceBase::GetSupplementList()
{
    return m_hSupplements;
}

CsNonTaxedDepositsPtr CsIsDocInvoiceBase::GetNonTaxedDeposits()
{
    return m_hNonTaxedDeposits;
}

CsTaxedDepositsPtr CsIsDocInvoiceBase::GetTaxedDeposits()
{
    return m_hTaxedDeposits;
}

// Nothing in this class adds up the lines: the tax total and the monetary total are separate
// parts, set through their own setters.
CsInvoiceLinesPtr CsIsDocInvoiceBase::GetInvoiceLines()
{
    return m_hInvoiceLines;
}

CsOriginalDocReferencesPtr CsIsDocInvoiceBase::GetOriginalDocReferences()
{
    return m_hOriginalDocReferences;
}
