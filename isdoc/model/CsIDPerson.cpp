// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDPerson.h"

#include "isdoc/model/CsIsDocFillFactoryBase.h"

#include <utility>

// Holds a contact person's name, e-mail and phone as three independent texts. Each setter marks
// the object dirty and then moves its by-value argument into the field. The text is neither
// checked nor compared with the old one, so setting an equal value also marks it dirty.
CsIDPerson::CsIDPerson() = default;

CsIDPerson::CsIDPerson(const CsIDPerson& other) = default;

CsIDPerson::~CsIDPerson() = default;

CsIsDocFillerPtr CsIDPerson::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetPersonFiller);
}

int CsIDPerson::GetFragmentType()
{
    return IsDocTypes::Person;
}

int CsIDPerson::IsAssignableTo(CsIsDocBase* parent)
{
    // The null test comes first because the type is asked through the parent pointer.
    return parent && parent->GetFragmentType() == IsDocTypes::Party ? 1 : 0;
}

CString CsIDPerson::GetName()
{
    return m_strName;
}

void CsIDPerson::SetName(CString value)
{
    SetDirty();
    m_strName = std::move(value);
}

CString CsIDPerson::GetEmail()
{
    return m_strEmail;
}

void CsIDPerson::SetEmail(CString value)
{
    SetDirty();
    m_strEmail = std::move(value);
}

CString CsIDPerson::GetPhone()
{
    return m_strPhone;
}

void CsIDPerson::SetPhone(CString value)
{
    SetDirty();
    m_strPhone = std::move(value);
}
