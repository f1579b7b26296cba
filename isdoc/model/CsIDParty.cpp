// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDParty.h"

#include "isdoc/model/CsIsDocFillFactoryBase.h"

#include <utility>

// Keeps a party's four strings and its five child parts, and sees to it that the parts name this
// party as their parent. Both constructors end in AdoptParts, which sets those links in one go;
// later replacements go through SetChildPart, one part at a time. The string setters call SetDirty
// and then move their by-value argument into the field. IsAssignableTo decides which fragment
// types may hold a party.
CsIDParty::CsIDParty()
{
    AdoptParts();
}

CsIDParty::CsIDParty(const CsIDParty& other)
    : CsIsDocBase(other), m_strName(other.m_strName), m_strUserId(other.m_strUserId),
      m_strCatalogFirmIdentification(other.m_strCatalogFirmIdentification), m_strId(other.m_strId),
      m_hPerson(other.m_hPerson.Clone()), m_hAddress(other.m_hAddress.Clone()), m_hRegister(other.m_hRegister.Clone()),
      m_hTaxScheme(other.m_hTaxScheme.Clone()), m_hTaxSchemeSk(other.m_hTaxSchemeSk.Clone())
{
    // The parts were cloned above, so this links only the copy's own parts. With shared handles it
    // would re-parent the parts of the source.
    AdoptParts();
}

CsIDParty::~CsIDParty() = default;

// A new child part needs a line here as well as a clone in the copy constructor; otherwise it
// would not name this party as its parent after construction.
void CsIDParty::AdoptParts()
{
    SetParent(m_hPerson);
    SetParent(m_hAddress);
    SetParent(m_hRegister);
    SetParent(m_hTaxScheme);
    SetParent(m_hTaxSchemeSk);
}

CsIsDocFillerPtr CsIDParty::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetPartyFiller);
}

int CsIDParty::GetFragmentType()
{
    return IsDocTypes::Party;
}

int CsIDParty::IsAssignableTo(CsIsDocBase* parent)
{
    if (!parent)
    {
        // Without a parent there is no fragment type to read, so the answer is no, and the call
        // below never goes through a null pointer.
        return 0;
    }
    const int type = parent->GetFragmentType();
    // An invoice holds its delivery party directly and adopts it like its other parts.
    return type == IsDocTypes::CompanyContact || type == IsDocTypes::Supplier || type == IsDocTypes::Customer ||
                   type == IsDocTypes::Invoice
               ? 1
               : 0;
}

CString CsIDParty::GetName()
{
    return m_strName;
}

void CsIDParty::SetName(CString value)
{
    SetDirty();
    // The parameter is this method's own copy, so moving from it leaves the caller's string
    // untouched.
    m_strName = std::move(value);
}

CString CsIDParty::GetUserId()
{
    return m_strUserId;
}

void CsIDParty::SetUserId(CString value)
{
    SetDirty();
    m_strUserId = std::move(value);
}

CString CsIDParty::GetCatalogFirmIdentification()
{
    return m_strCatalogFirmIdentification;
}

void CsIDParty::SetCatalogFirmIdentification(CString value)
{
    SetDirty();
    m_strCatalogFirmIdentification = std::move(value);
}

CString CsIDParty::GetId()
{
    return m_strId;
}

void CsIDParty::SetId(CString value)
{
    SetDirty();
    m_strId = std::move(value);
}

CsPersonPtr CsIDParty::GetPerson()
{
    return m_hPerson;
}

void CsIDParty::SetPerson(CsPersonPtr person)
{
    SetChildPart(m_hPerson, person);
}

CsAddressPtr CsIDParty::GetAddress()
{
    return m_hAddress;
}

void CsIDParty::SetAddress(CsAddressPtr address)
{
    SetChildPart(m_hAddress, address);
}

CsRegisterPtr CsIDParty::GetRegister()
{
    return m_hRegister;
}

void CsIDParty::SetRegister(CsRegisterPtr registerEntry)
{
    SetChildPart(m_hRegister, registerEntry);
}

CsTaxSchemePtr CsIDParty::GetTaxScheme()
{
    return m_hTaxScheme;
}

void CsIDParty::SetTaxScheme(CsTaxSchemePtr taxScheme)
{
    SetChildPart(m_hTaxScheme, taxScheme);
}

CsTaxSchemePtr CsIDParty::GetTaxSchemeSk()
{
    return m_hTaxSchemeSk;
}

void CsIDParty::SetTaxSchemeSk(CsTaxSchemePtr taxSchemeSk)
{
    // Works on its own handle, so replacing the Slovak registration leaves m_hTaxScheme as it was.
    SetChildPart(m_hTaxSchemeSk, taxSchemeSk);
}
