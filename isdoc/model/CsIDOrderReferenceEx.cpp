// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDOrderReferenceEx.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Extends the order reference with a line identifier and gives the inherited number a second name,
// Ref.
CsIDOrderReferenceEx::CsIDOrderReferenceEx() = default;

CsIDOrderReferenceEx::CsIDOrderReferenceEx(const CsIDOrderReferenceEx& other)
    : CsIDOrderReference(other), m_strLineId(other.m_strLineId)
{
}

CsIDOrderReferenceEx::~CsIDOrderReferenceEx() = default;

CsIDOrderReferenceEx& CsIDOrderReferenceEx::operator=(const CsIDOrderReferenceEx& other)
{
    // The base assignment brings the number and the key along, so Ref needs no copying of its own.
    CsIDOrderReference::operator=(other);
    m_strLineId = other.m_strLineId;
    return *this;
}

CsIsDocFillerPtr CsIDOrderReferenceEx::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetOrderReferenceExFiller);
}

int CsIDOrderReferenceEx::GetFragmentType()
{
    return IsDocTypes::OrderReferenceEx;
}

int CsIDOrderReferenceEx::IsAssignableTo(CsIsDocBase* parent)
{
    // Replaces the inherited answer, which accepts whatever parent it is given.
    return IsFragmentOf(parent, IsDocTypes::InvoiceLine);
}

CString CsIDOrderReferenceEx::GetLineId()
{
    return m_strLineId;
}

void CsIDOrderReferenceEx::SetLineId(CString value)
{
    SetDirty();
    m_strLineId = value;
}

LONG CsIDOrderReferenceEx::GetRef() const
{
    return GetId();
}

void CsIDOrderReferenceEx::SetRef(LONG value)
{
    // Going through SetId also rewrites the inherited key: SetRef(3) makes GetId return 3 and
    // GetKey return "3".
    SetId(value);
}
