// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIDCompanyContact.h"

// The supplier side of an invoice (ISDOC AccountingSupplierParty and SellerSupplierParty).
class FAKTURON_API CsIDSupplier : public CsIDCompanyContact
{
public:
    CsIDSupplier();
    CsIDSupplier(const CsIDSupplier& other);
    ~CsIDSupplier() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

protected:
    // Any parent, none included.
    int IsAssignableTo(CsIsDocBase* parent) override;
};
