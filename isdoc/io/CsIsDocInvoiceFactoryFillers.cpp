// SPDX-License-Identifier: MIT
// The fillers of ISDOC 5.1, which the later versions inherit unless they override a getter.
#include "isdoc/io/CsIDAddressFiller.h"
#include "isdoc/io/CsIDAmountFiller.h"
#include "isdoc/io/CsIDBankAccountFiller.h"
#include "isdoc/io/CsIDBankPaymentDetailFiller.h"
#include "isdoc/io/CsIDBatchFiller.h"
#include "isdoc/io/CsIDCashPaymentDetailFiller.h"
#include "isdoc/io/CsIDClassifiedTaxCategoryFiller.h"
#include "isdoc/io/CsIDCustomerFiller.h"
#include "isdoc/io/CsIDDeliveryRefExFiller.h"
#include "isdoc/io/CsIDDeliveryRefFiller.h"
#include "isdoc/io/CsIDInvoiceFiller.h"
#include "isdoc/io/CsIDInvoiceItemFiller.h"
#include "isdoc/io/CsIDInvoiceLineFiller.h"
#include "isdoc/io/CsIDLegalMonetaryTotalFiller.h"
#include "isdoc/io/CsIDLocalReverseChargeFiller.h"
#include "isdoc/io/CsIDNonTaxedDepositFiller.h"
#include "isdoc/io/CsIDOrderReferenceExFiller.h"
#include "isdoc/io/CsIDOrderReferenceFiller.h"
#include "isdoc/io/CsIDOriginalDocRefExFiller.h"
#include "isdoc/io/CsIDOriginalDocRefFiller.h"
#include "isdoc/io/CsIDPartyFiller.h"
#include "isdoc/io/CsIDPaymentFiller.h"
#include "isdoc/io/CsIDPaymentMeansFiller.h"
#include "isdoc/io/CsIDPersonFiller.h"
#include "isdoc/io/CsIDRegisterFiller.h"
#include "isdoc/io/CsIDSupplementFiller.h"
#include "isdoc/io/CsIDSupplierFiller.h"
#include "isdoc/io/CsIDTaxCategoryFiller.h"
#include "isdoc/io/CsIDTaxSchemeFiller.h"
#include "isdoc/io/CsIDTaxSubTotalFiller.h"
#include "isdoc/io/CsIDTaxTotalFiller.h"
#include "isdoc/io/CsIDTaxedDepositFiller.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsIsDocXmlFillerBase.h"

// Builds a new filler object on each call for the model part asked for. Every getter goes through
// MakeFiller, which hands the filler the source that is current at that moment and this factory,
// so SetCurrentSource has to come before the getter: a filler made earlier was built with the
// former source. Two calls give two separate objects, and nothing is cached here. The getters are
// virtual, so a derived factory can swap the class for one part and leave the others. Only the
// amount getter adjusts its filler before returning it.
CsIsDocFillerPtr CsIsDocInvoiceFactory::GetInvoiceFiller()
{
    return MakeFiller<CsIDInvoiceFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetSupplierFiller()
{
    return MakeFiller<CsIDSupplierFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetDeliveryFiller()
{
    // Delivery is filled by the same class as a plain party, while supplier and customer have
    // classes of their own. The class is named here directly instead of calling GetPartyFiller, so
    // a version that overrides GetPartyFiller still gets this one for delivery unless it overrides
    // both.
    return MakeFiller<CsIDPartyFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetCustomerFiller()
{
    return MakeFiller<CsIDCustomerFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetPartyFiller()
{
    return MakeFiller<CsIDPartyFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetAddressFiller()
{
    return MakeFiller<CsIDAddressFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetPersonFiller()
{
    return MakeFiller<CsIDPersonFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetRegisterFiller()
{
    return MakeFiller<CsIDRegisterFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetTaxSchemeFiller()
{
    return MakeFiller<CsIDTaxSchemeFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetOrderReferenceFiller()
{
    return MakeFiller<CsIDOrderReferenceFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetDeliveryReferenceFiller()
{
    return MakeFiller<CsIDDeliveryRefFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetOriginalDocReferenceFiller()
{
    return MakeFiller<CsIDOriginalDocRefFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetSupplementFiller()
{
    return MakeFiller<CsIDSupplementFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetAmountFiller()
{
    // Held in a local because the order must be set before the filler is handed out. The setter is
    // reached through CsIsDocXmlFillerBase, hence the FromFiller step from the general handle.
    CsIsDocFillerPtr filler = MakeFiller<CsIDAmountFiller>();
    // Amounts write the foreign-currency element before the local one unless a parent says otherwise.
    CsIsDocXmlFillerBase::FromFiller(filler)->SetCurrencyOrder(0);
    // The order was set on this one object, so a parent that changes it affects no filler from
    // another call. An override that makes its own amount filler bypasses this setting.
    return filler;
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetNonTaxedDepositFiller()
{
    return MakeFiller<CsIDNonTaxedDepositFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetTaxedDepositFiller()
{
    return MakeFiller<CsIDTaxedDepositFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetTaxTotalFiller()
{
    return MakeFiller<CsIDTaxTotalFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetTaxCategoryFiller()
{
    return MakeFiller<CsIDTaxCategoryFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetTaxSubTotalFiller()
{
    return MakeFiller<CsIDTaxSubTotalFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetLegalMonetaryTotalFiller()
{
    return MakeFiller<CsIDLegalMonetaryTotalFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetBankAccountFiller()
{
    return MakeFiller<CsIDBankAccountFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetPaymentFiller()
{
    return MakeFiller<CsIDPaymentFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetCashPaymentDetailFiller()
{
    // Cash and bank details have separate getters, and neither looks at the payment: the caller
    // chooses by which one it calls.
    return MakeFiller<CsIDCashPaymentDetailFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetBankPaymentDetailFiller()
{
    return MakeFiller<CsIDBankPaymentDetailFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetPaymentMeansFiller()
{
    return MakeFiller<CsIDPaymentMeansFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetOrderReferenceExFiller()
{
    // The Ex references use classes other than the plain ones, so overriding
    // GetOrderReferenceFiller leaves this getter as it is.
    return MakeFiller<CsIDOrderReferenceExFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetDeliveryReferenceExFiller()
{
    return MakeFiller<CsIDDeliveryRefExFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetOriginalDocReferenceExFiller()
{
    return MakeFiller<CsIDOriginalDocRefExFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetItemFiller()
{
    return MakeFiller<CsIDInvoiceItemFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetClassifiedTaxCategoryFiller()
{
    // Independent of GetTaxCategoryFiller: a version that changes tax categories in both places
    // has to override both getters.
    return MakeFiller<CsIDClassifiedTaxCategoryFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetBatchFiller()
{
    return MakeFiller<CsIDBatchFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetInvoiceLineFiller()
{
    // The getter takes no argument, so the new filler is given the whole source and not which line
    // it is to handle.
    return MakeFiller<CsIDInvoiceLineFiller>();
}

CsIsDocFillerPtr CsIsDocInvoiceFactory::GetLocalReverseChargeFiller()
{
    return MakeFiller<CsIDLocalReverseChargeFiller>();
}
