// SPDX-License-Identifier: MIT
#pragma once

#include "IsDocIoTestSupport.h"
#include "isdoc/io/CsIDDeliveryRefExFiller.h"
#include "isdoc/io/CsIDDeliveryRefExV601Filler.h"
#include "isdoc/io/CsIDDeliveryRefFiller.h"
#include "isdoc/io/CsIDDeliveryRefV601Filler.h"
#include "isdoc/io/CsIDOrderReferenceExFiller.h"
#include "isdoc/io/CsIDOrderReferenceExV601Filler.h"
#include "isdoc/io/CsIDOrderReferenceFiller.h"
#include "isdoc/io/CsIDOrderReferenceV601Filler.h"
#include "isdoc/io/CsIDOriginalDocRefExFiller.h"
#include "isdoc/io/CsIDOriginalDocRefExV601Filler.h"
#include "isdoc/io/CsIDOriginalDocRefFiller.h"
#include "isdoc/io/CsIDOriginalDocRefV601Filler.h"
#include "isdoc/io/CsIDSupplementFiller.h"

#include <string>

// The fillers of references and supplements as the factories of each version hand them out.
inline CsIsDocFillerBase* MakeReferenceFiller(const std::string& kind, IoTestFactory& factory)
{
    // The bound is inclusive: 6.0.1 itself takes the V601 classes, while 5.3.1 stays with the
    // plain ones.
    const bool six = factory.GetDocumentVersion() >= CsISDOCVersion(6, 0, 1);
    // The document is taken from the factory on each call, so a filler gets the source set last by
    // IoTestDocument::BeginRead or BeginWrite; call one of these before asking for a filler.
    CsXmlDocPtr doc = factory.m_pSource;
    // The kind strings must match, letter for letter, the names that the getters of IoTestFactory
    // pass to Make.
    if (kind == "OrderReference")
    {
        // The two branches have different pointer types, so the conditional compiles only if one
        // class converts to the other, as a derived class does to its base.
        return six ? new CsIDOrderReferenceV601Filler(doc, &factory) : new CsIDOrderReferenceFiller(doc, &factory);
    }
    if (kind == "OrderReferenceEx")
    {
        return six ? new CsIDOrderReferenceExV601Filler(doc, &factory) : new CsIDOrderReferenceExFiller(doc, &factory);
    }
    if (kind == "DeliveryReference")
    {
        return six ? new CsIDDeliveryRefV601Filler(doc, &factory) : new CsIDDeliveryRefFiller(doc, &factory);
    }
    if (kind == "DeliveryReferenceEx")
    {
        return six ? new CsIDDeliveryRefExV601Filler(doc, &factory) : new CsIDDeliveryRefExFiller(doc, &factory);
    }
    if (kind == "OriginalDocReference")
    {
        return six ? new CsIDOriginalDocRefV601Filler(doc, &factory) : new CsIDOriginalDocRefFiller(doc, &factory);
    }
    if (kind == "OriginalDocReferenceEx")
    {
        return six ? new CsIDOriginalDocRefExV601Filler(doc, &factory) : new CsIDOriginalDocRefExFiller(doc, &factory);
    }
    if (kind == "Supplement")
    {
        // This kind has a single class, so the version plays no part.
        return new CsIDSupplementFiller(doc, &factory);
    }
    // Null means "not handled here", not an error: MakeAnyFiller then goes on to the party
    // fillers, and IoTestFactory::Make puts an IdleFiller in place of a final null. A misspelt
    // kind therefore ends as a filler that does nothing.
    return nullptr;
}

#include "isdoc/io/CsIDAddressFiller.h"
#include "isdoc/io/CsIDAddressV52Filler.h"
#include "isdoc/io/CsIDCustomerFiller.h"
#include "isdoc/io/CsIDPartyFiller.h"
#include "isdoc/io/CsIDPartyV52Filler.h"
#include "isdoc/io/CsIDPersonFiller.h"
#include "isdoc/io/CsIDRegisterFiller.h"
#include "isdoc/io/CsIDRegisterV53Filler.h"
#include "isdoc/io/CsIDSupplierFiller.h"
#include "isdoc/io/CsIDTaxSchemeFiller.h"

// The party fillers as the factories of each version hand them out (the delivery getter always gives the
// 5.1 party filler).
inline CsIsDocFillerBase* MakePartyFiller(const std::string& kind, IoTestFactory& factory)
{
    const CsISDOCVersion version = factory.GetDocumentVersion();
    // The two flags are cumulative: 5.2.0 sets only from52, while 5.3.0 and 6.0.1 set both.
    const bool from52 = version >= CsISDOCVersion(5, 2, 0);
    const bool from53 = version >= CsISDOCVersion(5, 3, 0);
    CsXmlDocPtr doc = factory.m_pSource;
    if (kind == "Supplier")
    {
        return new CsIDSupplierFiller(doc, &factory);
    }
    if (kind == "Customer")
    {
        return new CsIDCustomerFiller(doc, &factory);
    }
    if (kind == "Party")
    {
        return from52 ? new CsIDPartyV52Filler(doc, &factory) : new CsIDPartyFiller(doc, &factory);
    }
    if (kind == "Delivery")
    {
        // No version check here, unlike "Party": for 5.3.0 the two kinds give different classes.
        return new CsIDPartyFiller(doc, &factory);
    }
    if (kind == "Address")
    {
        return from52 ? new CsIDAddressV52Filler(doc, &factory) : new CsIDAddressFiller(doc, &factory);
    }
    if (kind == "Person")
    {
        return new CsIDPersonFiller(doc, &factory);
    }
    if (kind == "Register")
    {
        // The register changes one step later than party and address: at 5.2.0 those two are V52
        // classes while the register is still the plain one.
        return from53 ? new CsIDRegisterV53Filler(doc, &factory) : new CsIDRegisterFiller(doc, &factory);
    }
    if (kind == "TaxScheme")
    {
        return new CsIDTaxSchemeFiller(doc, &factory);
    }
    return nullptr;
}

// Every filler of this folder's tests.
inline CsIsDocFillerBase* MakeAnyFiller(const std::string& kind, IoTestFactory& factory)
{
    // No kind is known to both makers, so the order of the two calls does not change the result,
    // and the second maker runs only when the first has created nothing.
    CsIsDocFillerBase* filler = MakeReferenceFiller(kind, factory);
    return filler ? filler : MakePartyFiller(kind, factory);
}

#include "isdoc/io/CsIDBankAccountFiller.h"
#include "isdoc/io/CsIDBankPaymentDetailFiller.h"
#include "isdoc/io/CsIDCashPaymentDetailFiller.h"
#include "isdoc/io/CsIDPaymentFiller.h"
#include "isdoc/io/CsIDPaymentMeansFiller.h"

// The payment fillers, the same in every version.
inline CsIsDocFillerBase* MakePaymentFiller(const std::string& kind, IoTestFactory& factory)
{
    // The version is not consulted here; the factory only supplies the document and is passed on
    // to the filler.
    CsXmlDocPtr doc = factory.m_pSource;
    if (kind == "PaymentMeans")
    {
        return new CsIDPaymentMeansFiller(doc, &factory);
    }
    if (kind == "Payment")
    {
        return new CsIDPaymentFiller(doc, &factory);
    }
    if (kind == "CashPaymentDetail")
    {
        return new CsIDCashPaymentDetailFiller(doc, &factory);
    }
    if (kind == "BankPaymentDetail")
    {
        return new CsIDBankPaymentDetailFiller(doc, &factory);
    }
    if (kind == "BankAccount")
    {
        return new CsIDBankAccountFiller(doc, &factory);
    }
    // MakeEveryFiller passes this null on to its own caller.
    return nullptr;
}

// Tries references, parties and payments in turn and returns the first filler made. The signature
// fits IoTestFactory::Maker, so the function can be assigned to m_Maker directly. Kinds that none
// of the three know, such as "Amount", "TaxTotal" or "InvoiceLine", give null and so an
// IdleFiller. The result is a raw pointer to a new object, which IoTestFactory::Make wraps in a
// handle.
inline CsIsDocFillerBase* MakeEveryFiller(const std::string& kind, IoTestFactory& factory)
{
    CsIsDocFillerBase* filler = MakeAnyFiller(kind, factory);
    return filler ? filler : MakePaymentFiller(kind, factory);
}
