// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIDCompanyContact.h"

#include <utility>

// The parties are adopted while this is still a company contact (fragment type 2), which the party's
// attach rule admits.
CsIDCompanyContact::CsIDCompanyContact()
{
    SetParent(m_hAccountingParty);
    SetParent(m_hInvoicingParty);
}

CsIDCompanyContact::CsIDCompanyContact(const CsIDCompanyContact& other)
    : CsIsDocBase(other), m_hAccountingParty(other.m_hAccountingParty.Clone()),
      m_hInvoicingParty(other.m_hInvoicingParty.Clone())
{
    SetParent(m_hAccountingParty);
    SetParent(m_hInvoicingParty);
}

CsIDCompanyContact::~CsIDCompanyContact() = default;

int CsIDCompanyContact::GetFragmentType()
{
    return IsDocTypes::CompanyContact;
}

CsPartyPtr CsIDCompanyContact::GetAccountingParty()
{
    return m_hAccountingParty;
}

void CsIDCompanyContact::SetAccountingParty(CsPartyPtr party)
{
    SetChildPart(m_hAccountingParty, party);
}

CsPartyPtr CsIDCompanyContact::GetInvoicingParty()
{
    return m_hInvoicingParty;
}

void CsIDCompanyContact::SetInvoicingParty(CsPartyPtr party)
{
    SetChildPart(m_hInvoicingParty, party);
}
