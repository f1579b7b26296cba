// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDCustomer.h"

#include "isdoc/model/CsIsDocFillFactoryBase.h"

// Adds a delivery party to the accounting and invoicing parties of the company contact. The base
// constructor links its two parties first; the delivery party is linked afterwards, when
// GetFragmentType already answers Customer.
CsIDCustomer::CsIDCustomer()
{
    SetParent(m_hDeliveryParty);
}

// The base clones its two parties; the third is cloned here and then linked, because its parent
// has to be the copy and not the source.
CsIDCustomer::CsIDCustomer(const CsIDCustomer& other)
    : CsIDCompanyContact(other), m_hDeliveryParty(other.m_hDeliveryParty.Clone())
{
    SetParent(m_hDeliveryParty);
}

CsIDCustomer::~CsIDCustomer() = default;

CsIsDocFillerPtr CsIDCustomer::GetInstanceFiller()
{
    return GetFillerFromFactory(&CsIsDocFillFactoryBase::GetCustomerFiller);
}

int CsIDCustomer::GetFragmentType()
{
    return IsDocTypes::Customer;
}

int CsIDCustomer::IsAssignableTo(CsIsDocBase*)
{
    return 1;
}

CsPartyPtr CsIDCustomer::GetDeliveryParty()
{
    return m_hDeliveryParty;
}

void CsIDCustomer::SetDeliveryParty(CsPartyPtr party)
{
    SetChildPart(m_hDeliveryParty, party);
}
