// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDBankAccount.h"

#include "isdoc/model/detail/CsModelHelpers.h"

// Keeps the five texts that describe a bank account. Values set one at a time go through setters
// that call SetDirty, while assignment writes the fields directly. The copy constructor and
// operator= each list the fields by hand, so a new field must be added to both.
CsIDBankAccount::CsIDBankAccount() = default;

// The base is default-constructed instead of being given the source, which keeps the source's
// place in its document out of the copy.
CsIDBankAccount::CsIDBankAccount(const CsIDBankAccount& other)
    : CsIsDocBase(), m_strId(other.m_strId), m_strBankCode(other.m_strBankCode), m_strName(other.m_strName),
      m_strIBAN(other.m_strIBAN), m_strBIC(other.m_strBIC)
{
}

CsIDBankAccount::~CsIDBankAccount() = default;

// Returns nothing, so assignments can't be chained.
void CsIDBankAccount::operator=(const CsIDBankAccount& other)
{
    if (this == &other)
    {
        return;
    }
    m_strId = other.m_strId;
    m_strBankCode = other.m_strBankCode;
    m_strName = other.m_strName;
    m_strIBAN = other.m_strIBAN;
    m_strBIC = other.m_strBIC;
}

CsIsDocFillerPtr CsIDBankAccount::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetBankAccountFiller);
}

int CsIDBankAccount::GetFragmentType()
{
    return IsDocTypes::BankAccount;
}

int CsIDBankAccount::IsAssignableTo(CsIsDocBase*)
{
    // Any parent is accepted, null included; a class that holds accounts gets no type check from
    // here.
    return 1;
}

CString CsIDBankAccount::GetId()
{
    return m_strId;
}

void CsIDBankAccount::SetId(CString value)
{
    SetDirty();
    m_strId = value;
}

CString CsIDBankAccount::GetBankCode()
{
    return m_strBankCode;
}

void CsIDBankAccount::SetBankCode(CString value)
{
    SetDirty();
    m_strBankCode = value;
}

CString CsIDBankAccount::GetName()
{
    return m_strName;
}

void CsIDBankAccount::SetName(CString value)
{
    SetDirty();
    m_strName = value;
}

CString CsIDBankAccount::GetIBAN()
{
    return m_strIBAN;
}

void CsIDBankAccount::SetIBAN(CString value)
{
    SetDirty();
    m_strIBAN = value;
}

CString CsIDBankAccount::GetBIC()
{
    return m_strBIC;
}

void CsIDBankAccount::SetBIC(CString value)
{
    SetDirty();
    m_strBIC = value;
}
