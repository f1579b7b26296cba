// SPDX-License-Identifier: MIT
#pragma once

#include "common/SmartPtr.h"
#include "isdoc/FakturonExport.h"

#include <concepts>

// Handles of every ISDOC model object, list, document, filler and filler factory. A handle owns one counted
// reference; the object deletes itself, through its virtual destructor and so in the document library, when
// the last one goes. The held classes are only declared here: the members that create, copy or convert an
// object are templates that are compiled where the held class is complete, that is where its header is
// included.
//
// Raw pointers given to a handle's constructor or assignment are adopted (a new object's count goes from 0
// to 1); handles copied, moved or assigned share their object. A move copies: the source keeps its object.

class CsIsDocBase;
class CsIsDocDocumentBase;
class CsIsDocInvoiceBase;
class CsIsDocFillFactoryBase;
class CsIsDocFillerBase;
class CsIDPaymentDetailBase;

class CsIDAddress;
class CsAmount;
class CsIDBankAccount;
class CsIDBatch;
class CsIDClassifiedTaxCategory;
class CsIDCustomer;
class CsIDDeliveryReference;
class CsIDDeliveryReferenceEx;
class CsIDInvoiceLine;
class CsIDItem;
class CsIDLegalMonetaryTotal;
class CsIDLocalReverseCharge;
class CsIDNonTaxedDeposit;
class CsIDOrderReference;
class CsIDOrderReferenceEx;
class CsIDOriginalDocRef;
class CsIDOriginalDocRefEx;
class CsIDParty;
class CsIDPaymentMeans;
class CsIDPayment;
class CsIDPerson;
class CsIDRegister;
class CsIDSupplement;
class CsIDSupplier;
class CsIDTaxCategory;
class CsIDTaxScheme;
class CsIDTaxSubTotal;
class CsIDTaxTotal;
class CsIDTaxedDeposit;

class CsBankAccounts;
class CsBatches;
class CsDeliveryReferences;
class CsInvoiceLines;
class CsNonTaxedDeposits;
class CsOrderReferences;
class CsOriginalDocReferences;
class CsPayments;
class CsSupplements;
class CsTaxSubTotals;
class CsTaxedDeposits;

// Any model object; above all the child handed to CsIsDocBase::SetParent. Empty by default.
class FAKTURON_API CsIsDocPtr : public SmartPtr<CsIsDocBase>
{
public:
    using SmartPtr::SmartPtr;
    CsIsDocPtr() = default;

    // Any model handle converts: the object is shared, never copied.
    template <class U>
    requires std::derived_from<U, CsIsDocBase> CsIsDocPtr(const SmartPtr<U>& other) : SmartPtr(other.Ptr()) {}
};

// Handle of a value class. The default constructor creates a new object (count 1), so a model object's parts
// exist from its construction on.
template <class T, class Self> class CsIsDocValuePtr : public SmartPtr<T>
{
public:
    using SmartPtr<T>::SmartPtr;
    CsIsDocValuePtr() : SmartPtr<T>(new T) {}

    // Holds the object of source when it is a T (or derived from it), else nothing. Never creates an object.
    CsIsDocValuePtr(const CsIsDocPtr& source) : SmartPtr<T>(dynamic_cast<T*>(source.Ptr())) {}

    // A new handle on a copy of the held object made by T's copy constructor (count 1); the model's copy
    // constructors give the copy parts of its own. An empty handle gives an empty handle.
    Self Clone() const
    {
        if (!this->m_p)
        {
            return Self(nullptr);
        }
        return Self(new T(*this->m_p));
    }
};

// Handle of a named list: the default constructor creates a new empty list without owner (count 1).
template <class L> class CsIsDocListPtr : public SmartPtr<L>
{
public:
    using SmartPtr<L>::SmartPtr;
    CsIsDocListPtr() : SmartPtr<L>(new L) {}
};

// Handles of the value classes.
class FAKTURON_API CsAddressPtr : public CsIsDocValuePtr<CsIDAddress, CsAddressPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsAmountPtr : public CsIsDocValuePtr<CsAmount, CsAmountPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsBankAccountPtr : public CsIsDocValuePtr<CsIDBankAccount, CsBankAccountPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsBatchPtr : public CsIsDocValuePtr<CsIDBatch, CsBatchPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsClassifiedTaxCategoryPtr
    : public CsIsDocValuePtr<CsIDClassifiedTaxCategory, CsClassifiedTaxCategoryPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsCustomerPtr : public CsIsDocValuePtr<CsIDCustomer, CsCustomerPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsDeliveryRefPtr : public CsIsDocValuePtr<CsIDDeliveryReference, CsDeliveryRefPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsDeliveryReferenceExPtr : public CsIsDocValuePtr<CsIDDeliveryReferenceEx, CsDeliveryReferenceExPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsInvoiceLinePtr : public CsIsDocValuePtr<CsIDInvoiceLine, CsInvoiceLinePtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsItemPtr : public CsIsDocValuePtr<CsIDItem, CsItemPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsLegalMonetaryTotalPtr : public CsIsDocValuePtr<CsIDLegalMonetaryTotal, CsLegalMonetaryTotalPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsLocalReverseChargePtr : public CsIsDocValuePtr<CsIDLocalReverseCharge, CsLocalReverseChargePtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsNonTaxedDepositPtr : public CsIsDocValuePtr<CsIDNonTaxedDeposit, CsNonTaxedDepositPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsOrderRefPtr : public CsIsDocValuePtr<CsIDOrderReference, CsOrderRefPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsOrderReferenceExPtr : public CsIsDocValuePtr<CsIDOrderReferenceEx, CsOrderReferenceExPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsOriginalDocRefPtr : public CsIsDocValuePtr<CsIDOriginalDocRef, CsOriginalDocRefPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsOriginalDocRefExPtr : public CsIsDocValuePtr<CsIDOriginalDocRefEx, CsOriginalDocRefExPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsPartyPtr : public CsIsDocValuePtr<CsIDParty, CsPartyPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsPaymentMeansPtr : public CsIsDocValuePtr<CsIDPaymentMeans, CsPaymentMeansPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsPaymentPtr : public CsIsDocValuePtr<CsIDPayment, CsPaymentPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsPersonPtr : public CsIsDocValuePtr<CsIDPerson, CsPersonPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsRegisterPtr : public CsIsDocValuePtr<CsIDRegister, CsRegisterPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsSupplementPtr : public CsIsDocValuePtr<CsIDSupplement, CsSupplementPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsSupplierPtr : public CsIsDocValuePtr<CsIDSupplier, CsSupplierPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsTaxCategoryPtr : public CsIsDocValuePtr<CsIDTaxCategory, CsTaxCategoryPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsTaxSchemePtr : public CsIsDocValuePtr<CsIDTaxScheme, CsTaxSchemePtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsTaxSubTotalPtr : public CsIsDocValuePtr<CsIDTaxSubTotal, CsTaxSubTotalPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsTaxTotalPtr : public CsIsDocValuePtr<CsIDTaxTotal, CsTaxTotalPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

class FAKTURON_API CsTaxedDepositPtr : public CsIsDocValuePtr<CsIDTaxedDeposit, CsTaxedDepositPtr>
{
public:
    using CsIsDocValuePtr::CsIsDocValuePtr;
};

// Handles of the named lists.
class FAKTURON_API CsBankAccountsPtr : public CsIsDocListPtr<CsBankAccounts>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

class FAKTURON_API CsBatchesPtr : public CsIsDocListPtr<CsBatches>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

class FAKTURON_API CsDeliveryReferencesPtr : public CsIsDocListPtr<CsDeliveryReferences>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

class FAKTURON_API CsInvoiceLinesPtr : public CsIsDocListPtr<CsInvoiceLines>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

class FAKTURON_API CsNonTaxedDepositsPtr : public CsIsDocListPtr<CsNonTaxedDeposits>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

class FAKTURON_API CsOrderReferencesPtr : public CsIsDocListPtr<CsOrderReferences>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

class FAKTURON_API CsOriginalDocReferencesPtr : public CsIsDocListPtr<CsOriginalDocReferences>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

class FAKTURON_API CsPaymentsPtr : public CsIsDocListPtr<CsPayments>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

class FAKTURON_API CsSupplementsPtr : public CsIsDocListPtr<CsSupplements>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

class FAKTURON_API CsTaxSubTotalsPtr : public CsIsDocListPtr<CsTaxSubTotals>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

class FAKTURON_API CsTaxedDepositsPtr : public CsIsDocListPtr<CsTaxedDeposits>
{
public:
    using CsIsDocListPtr::CsIsDocListPtr;
};

// The document that loading returns. Empty by default.
class FAKTURON_API CsIsDocDocumentPtr : public SmartPtr<CsIsDocDocumentBase>
{
public:
    using SmartPtr::SmartPtr;
    CsIsDocDocumentPtr() = default;
};

// The viewer's handle on the opened invoice. Empty by default.
class FAKTURON_API CsIsDocInvoicePtr : public SmartPtr<CsIsDocInvoiceBase>
{
public:
    using SmartPtr::SmartPtr;
    CsIsDocInvoicePtr() = default;

    // Holds the document when it is an invoice (every kind the reading subsystem creates is one), else
    // nothing. A template only so that it compiles where the document classes are complete.
    template <std::same_as<CsIsDocDocumentPtr> D>
    CsIsDocInvoicePtr(const D& document) : SmartPtr(dynamic_cast<CsIsDocInvoiceBase*>(document.Ptr()))
    {
    }
};

// The filler factory a document keeps. Empty by default.
class FAKTURON_API CsIsDocFillFactoryPtr : public SmartPtr<CsIsDocFillFactoryBase>
{
public:
    using SmartPtr::SmartPtr;
    CsIsDocFillFactoryPtr() = default;
};

// A filler from a factory or from GetInstanceFiller. It has no default constructor: build an empty one from
// nullptr where a caller has no filler to give.
class FAKTURON_API CsIsDocFillerPtr : public SmartPtr<CsIsDocFillerBase>
{
public:
    using SmartPtr::SmartPtr;
    CsIsDocFillerPtr() = delete;
};

// A payment's detail; whoever fills the payment creates the concrete cash or bank detail. Empty by default.
class FAKTURON_API CsPaymentDetailPtr : public SmartPtr<CsIDPaymentDetailBase>
{
public:
    using SmartPtr::SmartPtr;
    CsPaymentDetailPtr() = default;

    // Holds the object of source when it is a payment detail, else nothing.
    template <std::same_as<CsIsDocPtr> P>
    CsPaymentDetailPtr(const P& source) : SmartPtr(dynamic_cast<CsIDPaymentDetailBase*>(source.Ptr()))
    {
    }
};
