// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDOriginalDocRefEx.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Adds a line identifier to the inherited document reference and reports a filler and a fragment
// type of its own.
CsIDOriginalDocRefEx::CsIDOriginalDocRefEx() = default;

// The base copy constructor carries over the inherited values, the link key among them.
CsIDOriginalDocRefEx::CsIDOriginalDocRefEx(const CsIDOriginalDocRefEx& other)
    : CsIDOriginalDocRef(other), m_strLineId(other.m_strLineId)
{
}

CsIDOriginalDocRefEx::~CsIDOriginalDocRefEx() = default;

CsIsDocFillerPtr CsIDOriginalDocRefEx::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetOriginalDocReferenceExFiller);
}

int CsIDOriginalDocRefEx::GetFragmentType()
{
    return IsDocTypes::OriginalDocRefEx;
}

int CsIDOriginalDocRefEx::IsAssignableTo(CsIsDocBase* parent)
{
    // An invoice line is the parent type named here, where the base class accepts whatever it is
    // given.
    return IsFragmentOf(parent, IsDocTypes::InvoiceLine);
}

CString CsIDOriginalDocRefEx::GetLineId()
{
    return m_strLineId;
}

void CsIDOriginalDocRefEx::SetLineId(CString value)
{
    SetDirty();
    m_strLineId = value;
}
