// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDTaxScheme.h"

#include "isdoc/model/CsIsDocFillFactoryBase.h"

#include <utility>

// Holds a party's company identifier and tax scheme as two plain texts. The setters mark the
// object dirty and then move the argument in, without checking its content. Neither text depends
// on the other.
CsIDTaxScheme::CsIDTaxScheme() = default;

CsIDTaxScheme::CsIDTaxScheme(const CsIDTaxScheme& other) = default;

CsIDTaxScheme::~CsIDTaxScheme() = default;

CsIsDocFillerPtr CsIDTaxScheme::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetTaxSchemeFiller);
}

int CsIDTaxScheme::GetFragmentType()
{
    return IsDocTypes::TaxScheme;
}

int CsIDTaxScheme::IsAssignableTo(CsIsDocBase* parent)
{
    // Only a party is accepted, and a null parent gives 0 without being dereferenced.
    return parent && parent->GetFragmentType() == IsDocTypes::Party ? 1 : 0;
}

CString CsIDTaxScheme::GetCompanyId()
{
    return m_strCompanyId;
}

void CsIDTaxScheme::SetCompanyId(CString value)
{
    SetDirty();
    m_strCompanyId = std::move(value);
}

CString CsIDTaxScheme::GetTaxScheme()
{
    return m_strTaxScheme;
}

void CsIDTaxScheme::SetTaxScheme(CString value)
{
    SetDirty();
    m_strTaxScheme = std::move(value);
}
