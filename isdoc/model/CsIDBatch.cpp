// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDBatch.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Holds the data of one batch: four texts, an expiration date and a decimal quantity. Each setter
// calls SetDirty and then stores the value unchecked, so a past date or a negative quantity is
// kept as given. The fields don't depend on each other and may be set in any order.
CsIDBatch::CsIDBatch() = default;

// Passes the source to the base as well, unlike the copy constructor of CsIDBankAccount. Fields
// are listed by hand, so one left out would start with its default in the copy.
CsIDBatch::CsIDBatch(const CsIDBatch& other)
    : CsIsDocBase(other), m_strName(other.m_strName), m_strNote(other.m_strNote),
      m_dtExpirationDate(other.m_dtExpirationDate), m_strSpecification(other.m_strSpecification),
      m_decQuantity(other.m_decQuantity), m_strBatchNo(other.m_strBatchNo)
{
}

CsIDBatch::~CsIDBatch() = default;

CsIsDocFillerPtr CsIDBatch::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetBatchFiller);
}

int CsIDBatch::GetFragmentType()
{
    return IsDocTypes::Batch;
}

int CsIDBatch::IsAssignableTo(CsIsDocBase* parent)
{
    // Only an Item is named as a possible parent.
    return IsFragmentOf(parent, IsDocTypes::Item);
}

CString CsIDBatch::GetName()
{
    return m_strName;
}

void CsIDBatch::SetName(CString value)
{
    SetDirty();
    m_strName = value;
}

CString CsIDBatch::GetNote()
{
    return m_strNote;
}

void CsIDBatch::SetNote(CString value)
{
    SetDirty();
    m_strNote = value;
}

COleDateTime CsIDBatch::GetExpirationDate()
{
    return m_dtExpirationDate;
}

void CsIDBatch::SetExpirationDate(COleDateTime value)
{
    SetDirty();
    m_dtExpirationDate = value;
}

CString CsIDBatch::GetSpecification()
{
    return m_strSpecification;
}

void CsIDBatch::SetSpecification(CString value)
{
    SetDirty();
    m_strSpecification = value;
}

Decimal CsIDBatch::GetQuantity()
{
    return m_decQuantity;
}

void CsIDBatch::SetQuantity(Decimal value)
{
    SetDirty();
    m_decQuantity = value;
}

CString CsIDBatch::GetBatchNo()
{
    return m_strBatchNo;
}

void CsIDBatch::SetBatchNo(CString value)
{
    SetDirty();
    m_strBatchNo = value;
}
