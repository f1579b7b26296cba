// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIDParty.h"
#include "isdoc/model/CsIsDocBase.h"
#include "isdoc/model/CsIsDocHandles.h"

// Abstract base of the supplier and the customer: the accounting party and the invoicing party of one
// side of an invoice. Both parties exist from construction on; a copy gets copies of its own.
class FAKTURON_API CsIDCompanyContact : public CsIsDocBase
{
public:
    CsIDCompanyContact();
    CsIDCompanyContact(const CsIDCompanyContact& other);
    ~CsIDCompanyContact() override;

    CsIsDocFillerPtr GetInstanceFiller() override = 0;
    int GetFragmentType() override;

    CsPartyPtr GetAccountingParty();
    // An empty handle is ignored; otherwise the party replaces the previous one and names this contact as
    // its parent.
    void SetAccountingParty(CsPartyPtr party);
    CsPartyPtr GetInvoicingParty();
    void SetInvoicingParty(CsPartyPtr party);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override = 0;

private:
    CsPartyPtr m_hAccountingParty;
    CsPartyPtr m_hInvoicingParty;
};
