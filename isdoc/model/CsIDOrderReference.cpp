// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDOrderReference.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Stores two order identifiers, an issue date and a number paired with a text key. SetId and
// SetKey each write both halves of the pair, so neither goes stale when the other changes. Copying
// moves the pair as it stands and derives nothing.
CsIDOrderReference::CsIDOrderReference() = default;

CsIDOrderReference::CsIDOrderReference(const CsIDOrderReference& other)
    : CsIsDocBase(other), m_strSalesOrderId(other.m_strSalesOrderId), m_strExternalOrderId(other.m_strExternalOrderId),
      m_dtIssueDate(other.m_dtIssueDate), m_nId(other.m_nId), m_strKey(other.m_strKey)
{
}

CsIDOrderReference::~CsIDOrderReference() = default;

void CsIDOrderReference::operator=(const CsIDOrderReference& other)
{
    if (this == &other)
    {
        return;
    }
    m_strSalesOrderId = other.m_strSalesOrderId;
    m_strExternalOrderId = other.m_strExternalOrderId;
    m_dtIssueDate = other.m_dtIssueDate;
    // Number and key are copied side by side, not through SetId, which would replace a key such as
    // "Obj1" by the digits of the number.
    m_nId = other.m_nId;
    m_strKey = other.m_strKey;
}

CsIsDocFillerPtr CsIDOrderReference::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetOrderReferenceFiller);
}

int CsIDOrderReference::GetFragmentType()
{
    return IsDocTypes::OrderReference;
}

int CsIDOrderReference::IsAssignableTo(CsIsDocBase*)
{
    // The parent is not examined, so a null one is accepted too; CsIDOrderReferenceEx overrides
    // this with a check of the type.
    return 1;
}

CString CsIDOrderReference::GetSalesOrderId()
{
    return m_strSalesOrderId;
}

void CsIDOrderReference::SetSalesOrderId(CString value)
{
    SetDirty();
    m_strSalesOrderId = value;
}

CString CsIDOrderReference::GetExternalOrderId()
{
    return m_strExternalOrderId;
}

void CsIDOrderReference::SetExternalOrderId(CString value)
{
    SetDirty();
    m_strExternalOrderId = value;
}

COleDateTime CsIDOrderReference::GetIssueDate()
{
    return m_dtIssueDate;
}

void CsIDOrderReference::SetIssueDate(COleDateTime value)
{
    SetDirty();
    m_dtIssueDate = value;
}

LONG CsIDOrderReference::GetId() const
{
    return m_nId;
}

void CsIDOrderReference::SetId(LONG value)
{
    SetDirty();
    m_nId = value;
    m_strKey = KeyOfNumber(value);
}

CString CsIDOrderReference::GetKey() const
{
    return m_strKey;
}

void CsIDOrderReference::SetKey(CString key)
{
    SetDirty();
    m_nId = KeyNumber(key);
    // The key is stored as given, not rebuilt from the number: "Obj1" leaves number 0 with key
    // "Obj1", while "12" leaves number 12 with key "12".
    m_strKey = key;
}
