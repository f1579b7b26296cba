// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDItem.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Holds the description and identification texts of the goods on an invoice line, together with a
// list of stock batches. The text setters mark the item dirty and store the value unchecked. The
// batch list has no setter: GetBatches makes it on the first call, and callers then work on that
// list directly.
CsIDItem::CsIDItem() = default;

// An item without a list gives a copy without one, so copying does not undo creation on first use.
// Otherwise the new list is owned by this copy. The batch list is the last member, so the base and
// all texts are already initialised when this object's address is passed on.
CsIDItem::CsIDItem(const CsIDItem& other)
    : CsIsDocBase(other), m_strDescription(other.m_strDescription), m_strCatalogueItemId(other.m_strCatalogueItemId),
      m_strSellersItemId(other.m_strSellersItemId), m_strSecondarySellersItemId(other.m_strSecondarySellersItemId),
      m_strTertiarySellersItemId(other.m_strTertiarySellersItemId), m_strBuyersItemId(other.m_strBuyersItemId),
      m_hBatches(other.m_hBatches.Ptr() ? CopyListOwnedBy(other.m_hBatches, this) : CsBatchesPtr(nullptr))
{
}

CsIDItem::~CsIDItem() = default;

CsIsDocFillerPtr CsIDItem::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetItemFiller);
}

int CsIDItem::GetFragmentType()
{
    return IsDocTypes::Item;
}

int CsIDItem::IsAssignableTo(CsIsDocBase* parent)
{
    return IsFragmentOf(parent, IsDocTypes::InvoiceLine);
}

CString CsIDItem::GetDescription()
{
    return m_strDescription;
}

void CsIDItem::SetDescription(CString value)
{
    SetDirty();
    m_strDescription = value;
}

CString CsIDItem::GetCatalogueItemId()
{
    return m_strCatalogueItemId;
}

void CsIDItem::SetCatalogueItemId(CString value)
{
    SetDirty();
    m_strCatalogueItemId = value;
}

CString CsIDItem::GetSellersItemId()
{
    return m_strSellersItemId;
}

void CsIDItem::SetSellersItemId(CString value)
{
    SetDirty();
    m_strSellersItemId = value;
}

CString CsIDItem::GetSecondarySellersItemId()
{
    return m_strSecondarySellersItemId;
}

void CsIDItem::SetSecondarySellersItemId(CString value)
{
    SetDirty();
    m_strSecondarySellersItemId = value;
}

CString CsIDItem::GetTertiarySellersItemId()
{
    return m_strTertiarySellersItemId;
}

void CsIDItem::SetTertiarySellersItemId(CString value)
{
    SetDirty();
    m_strTertiarySellersItemId = value;
}

CString CsIDItem::GetBuyersItemId()
{
    return m_strBuyersItemId;
}

void CsIDItem::SetBuyersItemId(CString value)
{
    SetDirty();
    m_strBuyersItemId = value;
}

// The list is given its parent before it is stored, since batches added through it take their
// parent from there. Calling this merely to look leaves an empty list on the item.
CsBatchesPtr CsIDItem::GetBatches()
{
    if (!m_hBatches.Ptr())
    {
        CsBatchesPtr batches;
        batches->SetParent(this);
        m_hBatches = batches;
    }
    return m_hBatches;
}
