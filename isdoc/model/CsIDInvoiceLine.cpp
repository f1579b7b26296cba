// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDInvoiceLine.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Holds the texts, quantity, prices and tax amount of one invoice line and ties its seven parts to
// it as their parent. The tax category, the two totals and the item exist from construction on,
// while the three references are made by their getters when first needed. Plain setters mark the
// line dirty and store the value; part setters go through SetChildPart. Amounts are stored as
// given and are not derived from one another.
CsIDInvoiceLine::CsIDInvoiceLine()
{
    AdoptParts();
}

// Handles are cloned, not copied, because a part names a single parent and one shared by two lines
// could name only one of them. A field missing from this list would silently take its default
// value in the copy.
CsIDInvoiceLine::CsIDInvoiceLine(const CsIDInvoiceLine& other)
    : CsIsDocBase(other), m_strId(other.m_strId), m_strNote(other.m_strNote), m_strVATNote(other.m_strVATNote),
      m_decInvoicedQuantity(other.m_decInvoicedQuantity), m_decLineTaxAmount(other.m_decLineTaxAmount),
      m_decUnitPrice(other.m_decUnitPrice), m_decUnitPriceTaxIncl(other.m_decUnitPriceTaxIncl),
      m_strUnitCode(other.m_strUnitCode), m_hClassifiedTaxCategory(other.m_hClassifiedTaxCategory.Clone()),
      m_hLineExtensionAmount(other.m_hLineExtensionAmount.Clone()),
      m_hLineExtensionTaxIncl(other.m_hLineExtensionTaxIncl.Clone()),
      m_hOrderReference(other.m_hOrderReference.Clone()), m_hOriginalDocRef(other.m_hOriginalDocRef.Clone()),
      m_hDeliveryReference(other.m_hDeliveryReference.Clone()), m_hItem(other.m_hItem.Clone())
{
    AdoptParts();
}

CsIDInvoiceLine::~CsIDInvoiceLine() = default;

// Must run after the handles have their values, so both constructors call it last. In a newly made
// line the three references are still empty and pass a null pointer here; PartOnDemand links them
// when it makes them.
void CsIDInvoiceLine::AdoptParts()
{
    SetParent(m_hClassifiedTaxCategory.Ptr());
    SetParent(m_hDeliveryReference.Ptr());
    SetParent(m_hOrderReference.Ptr());
    SetParent(m_hOriginalDocRef.Ptr());
    SetParent(m_hLineExtensionAmount.Ptr());
    SetParent(m_hLineExtensionTaxIncl.Ptr());
    SetParent(m_hItem.Ptr());
}

// A default-constructed handle holds a new part, whereas the fields for the references start from
// nullptr and so are empty. The part is linked before it is stored, so the field does not hold a
// new part that has no parent yet. Later calls find the field filled and return the same part.
template <class H> H& CsIDInvoiceLine::PartOnDemand(H& field)
{
    if (!field.Ptr())
    {
        H part;
        SetParent(CsIsDocPtr(part));
        field = part;
    }
    return field;
}

CsIsDocFillerPtr CsIDInvoiceLine::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetInvoiceLineFiller);
}

// The item and the line's delivery reference accept only a parent of this type. The constructors
// can already link them, because a virtual call from a constructor of this class reaches this
// override.
int CsIDInvoiceLine::GetFragmentType()
{
    return IsDocTypes::InvoiceLine;
}

int CsIDInvoiceLine::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}

CString CsIDInvoiceLine::GetId()
{
    return m_strId;
}

void CsIDInvoiceLine::SetId(CString value)
{
    SetDirty();
    m_strId = value;
}

CString CsIDInvoiceLine::GetNote()
{
    return m_strNote;
}

void CsIDInvoiceLine::SetNote(CString value)
{
    SetDirty();
    m_strNote = value;
}

CString CsIDInvoiceLine::GetVATNote() const
{
    return m_strVATNote;
}

void CsIDInvoiceLine::SetVATNote(const CString& value)
{
    SetDirty();
    m_strVATNote = value;
}

Decimal CsIDInvoiceLine::GetInvoicedQuantity()
{
    return m_decInvoicedQuantity;
}

// Nothing else is recalculated: with a quantity of 2 and a unit price of 100, the line total stays
// what it was until SetLineExtensionAmount is called.
void CsIDInvoiceLine::SetInvoicedQuantity(Decimal value)
{
    SetDirty();
    m_decInvoicedQuantity = value;
}

Decimal CsIDInvoiceLine::GetLineTaxAmount()
{
    return m_decLineTaxAmount;
}

void CsIDInvoiceLine::SetLineTaxAmount(Decimal value)
{
    SetDirty();
    m_decLineTaxAmount = value;
}

Decimal CsIDInvoiceLine::GetUnitPrice()
{
    return m_decUnitPrice;
}

void CsIDInvoiceLine::SetUnitPrice(Decimal value)
{
    SetDirty();
    m_decUnitPrice = value;
}

Decimal CsIDInvoiceLine::GetUnitPriceTaxIncl()
{
    return m_decUnitPriceTaxIncl;
}

void CsIDInvoiceLine::SetUnitPriceTaxIncl(Decimal value)
{
    SetDirty();
    m_decUnitPriceTaxIncl = value;
}

CString CsIDInvoiceLine::GetUnitCode()
{
    return m_strUnitCode;
}

void CsIDInvoiceLine::SetUnitCode(CString value)
{
    SetDirty();
    m_strUnitCode = value;
}

CsClassifiedTaxCategoryPtr CsIDInvoiceLine::GetClassifiedTaxCategory()
{
    return m_hClassifiedTaxCategory;
}

void CsIDInvoiceLine::SetClassifiedTaxCategory(CsClassifiedTaxCategoryPtr value)
{
    SetChildPart(m_hClassifiedTaxCategory, value);
}

CsAmountPtr CsIDInvoiceLine::GetLineExtensionAmount()
{
    return m_hLineExtensionAmount;
}

void CsIDInvoiceLine::SetLineExtensionAmount(CsAmountPtr value)
{
    SetChildPart(m_hLineExtensionAmount, value);
}

CsAmountPtr CsIDInvoiceLine::GetLineExtensionTaxIncl()
{
    return m_hLineExtensionTaxIncl;
}

void CsIDInvoiceLine::SetLineExtensionTaxIncl(CsAmountPtr value)
{
    SetChildPart(m_hLineExtensionTaxIncl, value);
}

// Asking changes the line: if there is no reference yet, an empty one is made and stays. The
// getters of the original document and of the delivery reference do the same.
CsOrderReferenceExPtr CsIDInvoiceLine::GetOrderReference()
{
    return PartOnDemand(m_hOrderReference);
}

void CsIDInvoiceLine::SetOrderReference(CsOrderReferenceExPtr value)
{
    SetChildPart(m_hOrderReference, value);
}

CsOriginalDocRefExPtr CsIDInvoiceLine::GetOriginalDocRef()
{
    return PartOnDemand(m_hOriginalDocRef);
}

void CsIDInvoiceLine::SetOriginalDocRef(CsOriginalDocRefExPtr value)
{
    SetChildPart(m_hOriginalDocRef, value);
}

CsDeliveryReferenceExPtr CsIDInvoiceLine::GetDeliveryReference()
{
    return PartOnDemand(m_hDeliveryReference);
}

void CsIDInvoiceLine::SetDeliveryReference(CsDeliveryReferenceExPtr value)
{
    SetChildPart(m_hDeliveryReference, value);
}

CsItemPtr CsIDInvoiceLine::GetItem()
{
    return m_hItem;
}

// SetChildPart replaces the handle and links the new item to this line, so the caller need not set
// the parent.
void CsIDInvoiceLine::SetItem(CsItemPtr value)
{
    SetChildPart(m_hItem, value);
}
