// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIDCompanyContact.h"

// The customer side of an invoice, with the party goods are delivered to besides the accounting and
// invoicing parties.
class FAKTURON_API CsIDCustomer : public CsIDCompanyContact
{
public:
    CsIDCustomer();
    CsIDCustomer(const CsIDCustomer& other);
    ~CsIDCustomer() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CsPartyPtr GetDeliveryParty();
    void SetDeliveryParty(CsPartyPtr party);

protected:
    // Any parent, none included.
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CsPartyPtr m_hDeliveryParty;
};
