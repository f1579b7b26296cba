// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDDeliveryReference.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Holds the identifier and issue date of a delivery note, with a key and a number by which lines
// point to it. Key and number describe the same link, so the setter of either writes both, and the
// last one called decides. Copying and assignment carry the pair over as it is instead of deriving
// one from the other.
CsIDDeliveryReference::CsIDDeliveryReference() = default;

// The base is default-constructed instead of copied from the source, which is why no parent link
// or flag comes over.
CsIDDeliveryReference::CsIDDeliveryReference(const CsIDDeliveryReference& other)
    : CsIsDocBase(), m_strId(other.m_strId), m_dtIssueDate(other.m_dtIssueDate), m_nUniqueId(other.m_nUniqueId),
      m_strKey(other.m_strKey)
{
}

CsIDDeliveryReference::~CsIDDeliveryReference() = default;

void CsIDDeliveryReference::operator=(const CsIDDeliveryReference& other)
{
    if (this == &other)
    {
        return;
    }
    m_strId = other.m_strId;
    m_dtIssueDate = other.m_dtIssueDate;
    m_nUniqueId = other.m_nUniqueId;
    m_strKey = other.m_strKey;
}

CsIsDocFillerPtr CsIDDeliveryReference::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetDeliveryReferenceFiller);
}

int CsIDDeliveryReference::GetFragmentType()
{
    return IsDocTypes::DeliveryReference;
}

int CsIDDeliveryReference::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}

CString CsIDDeliveryReference::GetId()
{
    return m_strId;
}

void CsIDDeliveryReference::SetId(CString value)
{
    SetDirty();
    m_strId = value;
}

COleDateTime CsIDDeliveryReference::GetIssueDate()
{
    return m_dtIssueDate;
}

void CsIDDeliveryReference::SetIssueDate(COleDateTime value)
{
    SetDirty();
    m_dtIssueDate = value;
}

LONG CsIDDeliveryReference::GetUniqueId() const
{
    return m_nUniqueId;
}

void CsIDDeliveryReference::SetUniqueId(LONG value)
{
    SetDirty();
    m_nUniqueId = value;
    // An earlier key is lost here: after the key "Obj1", setting the number 12 leaves the key
    // "12".
    m_strKey = KeyOfNumber(value);
}

CString CsIDDeliveryReference::GetKey() const
{
    return m_strKey;
}

void CsIDDeliveryReference::SetKey(CString key)
{
    SetDirty();
    // The key "12" gives the number 12, while "Obj1" gives 0 and survives only as text. A number
    // of 0 therefore does not show that there is no key.
    m_nUniqueId = KeyNumber(key);
    m_strKey = key;
}
