// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDAddress.h"

#include "isdoc/model/CsIsDocFillFactoryBase.h"

#include <utility>

// Keeps the six texts of a postal address and ties them to the document tree through the base
// class. Each setter marks the object dirty first, whether or not the text differs, and then moves
// its by-value argument into the field, so the caller's own string is untouched. No text is
// checked or trimmed here.
CsIDAddress::CsIDAddress() = default;

CsIDAddress::CsIDAddress(const CsIDAddress& other) = default;

CsIDAddress::~CsIDAddress() = default;

CsIsDocFillerPtr CsIDAddress::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetAddressFiller);
}

int CsIDAddress::GetFragmentType()
{
    return IsDocTypes::Address;
}

int CsIDAddress::IsAssignableTo(CsIsDocBase* parent)
{
    // The null test has to come first, since the type is asked of the parent itself. A null parent
    // gives 0, a Party gives 1 and another fragment, such as a Batch, gives 0.
    return parent && parent->GetFragmentType() == IsDocTypes::Party ? 1 : 0;
}

CString CsIDAddress::GetBuildingNo()
{
    return m_strBuildingNo;
}

void CsIDAddress::SetBuildingNo(CString value)
{
    SetDirty();
    m_strBuildingNo = std::move(value);
}

CString CsIDAddress::GetCityName()
{
    return m_strCityName;
}

void CsIDAddress::SetCityName(CString value)
{
    SetDirty();
    m_strCityName = std::move(value);
}

CString CsIDAddress::GetCountryIdCode()
{
    return m_strCountryIdCode;
}

void CsIDAddress::SetCountryIdCode(CString value)
{
    SetDirty();
    m_strCountryIdCode = std::move(value);
}

CString CsIDAddress::GetCountryName()
{
    return m_strCountryName;
}

void CsIDAddress::SetCountryName(CString value)
{
    SetDirty();
    m_strCountryName = std::move(value);
}

CString CsIDAddress::GetPostalZone()
{
    return m_strPostalZone;
}

void CsIDAddress::SetPostalZone(CString value)
{
    SetDirty();
    m_strPostalZone = std::move(value);
}

CString CsIDAddress::GetStreetName()
{
    return m_strStreetName;
}

void CsIDAddress::SetStreetName(CString value)
{
    SetDirty();
    m_strStreetName = std::move(value);
}
