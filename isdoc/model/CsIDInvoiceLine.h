// SPDX-License-Identifier: MIT
#pragma once

#include "common/Decimal.h"
#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIDClassifiedTaxCategory.h"
#include "isdoc/model/CsIDDeliveryReferenceEx.h"
#include "isdoc/model/CsIDItem.h"
#include "isdoc/model/CsIDOrderReferenceEx.h"
#include "isdoc/model/CsIDOriginalDocRefEx.h"
#include "isdoc/model/CsIsDocBase.h"
#include "platform/CString.h"

// One line of an invoice (ISDOC InvoiceLine): quantity, prices and amounts as exact decimals, its VAT
// classification, the item and the line's references to an order, a delivery note and a preceding
// document.
class FAKTURON_API CsIDInvoiceLine : public CsIsDocBase
{
public:
    CsIDInvoiceLine();
    // The copy owns copies of all seven parts.
    CsIDInvoiceLine(const CsIDInvoiceLine& other);
    ~CsIDInvoiceLine() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetId();
    void SetId(CString value);
    CString GetNote();
    void SetNote(CString value);
    CString GetVATNote() const;
    void SetVATNote(const CString& value);
    Decimal GetInvoicedQuantity();
    void SetInvoicedQuantity(Decimal value);
    Decimal GetLineTaxAmount();
    void SetLineTaxAmount(Decimal value);
    Decimal GetUnitPrice();
    void SetUnitPrice(Decimal value);
    // ISDOC UnitPriceTaxInclusive.
    Decimal GetUnitPriceTaxIncl();
    void SetUnitPriceTaxIncl(Decimal value);
    // The unit of the invoiced quantity (its unitCode attribute).
    CString GetUnitCode();
    void SetUnitCode(CString value);

    // The setters of the parts ignore an empty handle. The three references are made on first use: most
    // lines have none, and a line made for each of thousands of rows should not carry three empty ones.
    CsClassifiedTaxCategoryPtr GetClassifiedTaxCategory();
    void SetClassifiedTaxCategory(CsClassifiedTaxCategoryPtr value);
    // The line total without tax.
    CsAmountPtr GetLineExtensionAmount();
    void SetLineExtensionAmount(CsAmountPtr value);
    // The line total with tax (ISDOC LineExtensionAmountTaxInclusive).
    CsAmountPtr GetLineExtensionTaxIncl();
    void SetLineExtensionTaxIncl(CsAmountPtr value);
    CsOrderReferenceExPtr GetOrderReference();
    void SetOrderReference(CsOrderReferenceExPtr value);
    CsOriginalDocRefExPtr GetOriginalDocRef();
    void SetOriginalDocRef(CsOriginalDocRefExPtr value);
    CsDeliveryReferenceExPtr GetDeliveryReference();
    void SetDeliveryReference(CsDeliveryReferenceExPtr value);
    CsItemPtr GetItem();
    void SetItem(CsItemPtr value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    void AdoptParts();
    // The part in field, made empty and adopted when there is none yet.
    template <class H> H& PartOnDemand(H& field);

    CString m_strId;
    CString m_strNote;
    CString m_strVATNote;
    Decimal m_decInvoicedQuantity;
    Decimal m_decLineTaxAmount;
    Decimal m_decUnitPrice;
    Decimal m_decUnitPriceTaxIncl;
    CString m_strUnitCode;
    CsClassifiedTaxCategoryPtr m_hClassifiedTaxCategory;
    CsAmountPtr m_hLineExtensionAmount;
    CsAmountPtr m_hLineExtensionTaxIncl;
    // Empty until first asked for or set.
    CsOrderReferenceExPtr m_hOrderReference{nullptr};
    CsOriginalDocRefExPtr m_hOriginalDocRef{nullptr};
    CsDeliveryReferenceExPtr m_hDeliveryReference{nullptr};
    CsItemPtr m_hItem;
};
