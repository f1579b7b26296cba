// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDRegister.h"

#include "isdoc/model/CsIsDocFillFactoryBase.h"

#include <utility>

// Keeps both forms of a register entry side by side, the structured fields and one preformatted
// text, with a flag telling which is selected. The value setters mark the object dirty before
// storing. Neither form is derived from the other, and filling one does not clear the other.
CsIDRegister::CsIDRegister() = default;

CsIDRegister::CsIDRegister(const CsIDRegister& other) = default;

CsIDRegister::~CsIDRegister() = default;

CsIsDocFillerPtr CsIDRegister::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetRegisterFiller);
}

int CsIDRegister::GetFragmentType()
{
    return IsDocTypes::Register;
}

int CsIDRegister::IsAssignableTo(CsIsDocBase* parent)
{
    // A null parent is refused before its type is read.
    return parent && parent->GetFragmentType() == IsDocTypes::Party ? 1 : 0;
}

CString CsIDRegister::GetRegisterKeeper()
{
    return m_strRegisterKeeper;
}

void CsIDRegister::SetRegisterKeeper(CString value)
{
    SetDirty();
    m_strRegisterKeeper = std::move(value);
}

CString CsIDRegister::GetRegisterFileRef()
{
    return m_strRegisterFileRef;
}

void CsIDRegister::SetRegisterFileRef(CString value)
{
    SetDirty();
    m_strRegisterFileRef = std::move(value);
}

COleDateTime CsIDRegister::GetRegistrationDate()
{
    return m_dtRegistrationDate;
}

void CsIDRegister::SetRegistrationDate(COleDateTime date)
{
    SetDirty();
    m_dtRegistrationDate = date;
}

CString CsIDRegister::GetPreformatted() const
{
    return m_strPreformatted;
}

void CsIDRegister::SetPreformatted(const CString& text)
{
    // Storing the text does not select it; SelectPerformatted has to be called as well.
    SetDirty();
    m_strPreformatted = text;
}

int CsIDRegister::IsPerformattedSelected() const
{
    return m_bPerformattedSelected;
}

void CsIDRegister::SelectPerformatted(int select)
{
    // Any non-zero choice becomes 1, so SelectPerformatted(5) reads back as 1.
    m_bPerformattedSelected = select ? 1 : 0;
}
