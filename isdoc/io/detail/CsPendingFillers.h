// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/io/CsIsDocXmlFillerBase.h"

// Stands in for the fillers of parts this library does not read yet: it reads and writes nothing and has no
// rules, so the part stays unfilled and its parent goes on. Each name below goes once its filler exists.
class CsIDUnreadPartFiller : public CsIsDocXmlFillerBase
{
public:
    using CsIsDocXmlFillerBase::CsIsDocXmlFillerBase;
    // Success is reported without touching either argument, so SetFilled is not called on the
    // object here. InvoiceLists::FillList adds an item before it reads it, so three matching
    // elements still give three list items when this filler reads them. The names below are
    // aliases of one type: a changed result here changes it for all of them, and neither overloads
    // nor dynamic_cast can tell one from another.
    int Fill(CsIsDocBase*, CsXmlNodePtr) override { return TRUE; }
    // Nothing is added to or removed from the node passed in. A container that the caller appended
    // beforehand, as InvoiceLists::SaveList does, therefore stays in the document without content
    // from this filler.
    int Save(CsIsDocBase*, CsXmlNodePtr) override { return TRUE; }

protected:
    // The errors list is left as it is, so a failing result from here would come with no entry to
    // explain it.
    int ValidateInstance(CString, CsIsDocBase*, CsIsDocDocumentBase*, CsIsDocValidationErrors*) override
    {
        // TRUE means that no rule was broken, not that the content was looked at.
        // FillerSupport::ValidateAmounts, for one, turns its whole result to 0 when a single row
        // reports 0, so a part without rules has to count as passed.
        return TRUE;
    }
};

using CsIDAddressFiller = CsIDUnreadPartFiller;
using CsIDAddressV52Filler = CsIDUnreadPartFiller;
using CsIDAmountFiller = CsIDUnreadPartFiller;
using CsIDBankAccountFiller = CsIDUnreadPartFiller;
using CsIDBankPaymentDetailFiller = CsIDUnreadPartFiller;
using CsIDBatchFiller = CsIDUnreadPartFiller;
using CsIDCashPaymentDetailFiller = CsIDUnreadPartFiller;
using CsIDClassifiedTaxCategoryFiller = CsIDUnreadPartFiller;
using CsIDClassifiedTaxCategoryV531Filler = CsIDUnreadPartFiller;
using CsIDClassifiedTaxCategoryV53Filler = CsIDUnreadPartFiller;
using CsIDCustomerFiller = CsIDUnreadPartFiller;
using CsIDInvoiceFiller = CsIDUnreadPartFiller;
using CsIDInvoiceItemFiller = CsIDUnreadPartFiller;
using CsIDInvoiceLineFiller = CsIDUnreadPartFiller;
using CsIDInvoiceLineV53Filler = CsIDUnreadPartFiller;
using CsIDInvoiceV521Filler = CsIDUnreadPartFiller;
using CsIDInvoiceV522Filler = CsIDUnreadPartFiller;
using CsIDInvoiceV523Filler = CsIDUnreadPartFiller;
using CsIDInvoiceV52Filler = CsIDUnreadPartFiller;
using CsIDInvoiceV53Filler = CsIDUnreadPartFiller;
using CsIDInvoiceV601Filler = CsIDUnreadPartFiller;
using CsIDLegalMonetaryTotalFiller = CsIDUnreadPartFiller;
using CsIDLocalReverseChargeFiller = CsIDUnreadPartFiller;
using CsIDLocalReverseChargeV531Filler = CsIDUnreadPartFiller;
using CsIDNonTaxedDepositFiller = CsIDUnreadPartFiller;
using CsIDPartyFiller = CsIDUnreadPartFiller;
using CsIDPartyV52Filler = CsIDUnreadPartFiller;
using CsIDPaymentFiller = CsIDUnreadPartFiller;
using CsIDPaymentMeansFiller = CsIDUnreadPartFiller;
using CsIDPersonFiller = CsIDUnreadPartFiller;
using CsIDRegisterFiller = CsIDUnreadPartFiller;
using CsIDRegisterV53Filler = CsIDUnreadPartFiller;
using CsIDSupplierFiller = CsIDUnreadPartFiller;
using CsIDTaxCategoryFiller = CsIDUnreadPartFiller;
using CsIDTaxCategoryV531Filler = CsIDUnreadPartFiller;
using CsIDTaxCategoryV53Filler = CsIDUnreadPartFiller;
using CsIDTaxSchemeFiller = CsIDUnreadPartFiller;
using CsIDTaxSubTotalFiller = CsIDUnreadPartFiller;
using CsIDTaxSubTotalV601Filler = CsIDUnreadPartFiller;
using CsIDTaxTotalFiller = CsIDUnreadPartFiller;
using CsIDTaxedDepositFiller = CsIDUnreadPartFiller;
