// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDOriginalDocRef.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Stores the number, UUID, issue date and link key of a preceding document as four independent
// values, each changed by its own setter after a call to SetDirty.
CsIDOriginalDocRef::CsIDOriginalDocRef() = default;

// The key is copied with the rest, so the copy still matches the same references.
CsIDOriginalDocRef::CsIDOriginalDocRef(const CsIDOriginalDocRef& other)
    : CsIsDocBase(other), m_strId(other.m_strId), m_strGuid(other.m_strGuid), m_dtIssueDate(other.m_dtIssueDate),
      m_strKey(other.m_strKey)
{
}

CsIDOriginalDocRef::~CsIDOriginalDocRef() = default;

CsIsDocFillerPtr CsIDOriginalDocRef::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetOriginalDocReferenceFiller);
}

int CsIDOriginalDocRef::GetFragmentType()
{
    return IsDocTypes::OriginalDocRef;
}

int CsIDOriginalDocRef::IsAssignableTo(CsIsDocBase*)
{
    // Accepts whatever parent is given, null included; CsIDOriginalDocRefEx narrows this.
    return 1;
}

CString CsIDOriginalDocRef::GetId()
{
    return m_strId;
}

void CsIDOriginalDocRef::SetId(CString value)
{
    SetDirty();
    m_strId = value;
}

CString CsIDOriginalDocRef::GetGuid()
{
    return m_strGuid;
}

void CsIDOriginalDocRef::SetGuid(CString value)
{
    SetDirty();
    m_strGuid = value;
}

COleDateTime CsIDOriginalDocRef::GetIssueDate()
{
    return m_dtIssueDate;
}

void CsIDOriginalDocRef::SetIssueDate(COleDateTime value)
{
    SetDirty();
    m_dtIssueDate = value;
}

CString CsIDOriginalDocRef::GetKey() const
{
    return m_strKey;
}

void CsIDOriginalDocRef::SetKey(CString key)
{
    SetDirty();
    // Unlike CsIDOrderReference::SetKey, this derives no number, and the identifier set by SetId
    // stays as it was.
    m_strKey = key;
}
