// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDDeliveryReferenceEx.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Extends the delivery reference with a line identifier and narrows where it may hang: the base
// accepts any parent, this class only an invoice line. Copying and assignment let the base carry
// over its values first, so its key and number stay a matching pair, and then add the identifier.
CsIDDeliveryReferenceEx::CsIDDeliveryReferenceEx() = default;

CsIDDeliveryReferenceEx::CsIDDeliveryReferenceEx(const CsIDDeliveryReferenceEx& other)
    : CsIDDeliveryReference(other), m_strLineId(other.m_strLineId)
{
}

CsIDDeliveryReferenceEx::~CsIDDeliveryReferenceEx() = default;

CsIDDeliveryReferenceEx& CsIDDeliveryReferenceEx::operator=(const CsIDDeliveryReferenceEx& other)
{
    // The base name is needed, since without it the operator would call itself. On self-assignment
    // the base returns early and the text below is merely assigned to itself.
    CsIDDeliveryReference::operator=(other);
    m_strLineId = other.m_strLineId;
    return *this;
}

CsIsDocFillerPtr CsIDDeliveryReferenceEx::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetDeliveryReferenceExFiller);
}

int CsIDDeliveryReferenceEx::GetFragmentType()
{
    return IsDocTypes::DeliveryReferenceEx;
}

int CsIDDeliveryReferenceEx::IsAssignableTo(CsIsDocBase* parent)
{
    return IsFragmentOf(parent, IsDocTypes::InvoiceLine);
}

CString CsIDDeliveryReferenceEx::GetLineId()
{
    return m_strLineId;
}

void CsIDDeliveryReferenceEx::SetLineId(CString value)
{
    SetDirty();
    m_strLineId = value;
}
