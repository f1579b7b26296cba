// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsAmount.h"
#include "isdoc/model/CsIsDocBase.h"
#include "platform/CString.h"

// A deposit paid before the invoice, without tax (ISDOC NonTaxedDeposit).
class FAKTURON_API CsIDNonTaxedDeposit : public CsIsDocBase
{
public:
    CsIDNonTaxedDeposit();
    // The copy gets its own amount.
    CsIDNonTaxedDeposit(const CsIDNonTaxedDeposit& other);
    ~CsIDNonTaxedDeposit() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetId();
    void SetId(CString value);
    CString GetVariableSymbol();
    void SetVariableSymbol(CString value);
    CsAmountPtr GetAmount();
    // An empty handle is ignored.
    void SetAmount(CsAmountPtr value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strId;
    CString m_strVariableSymbol;
    CsAmountPtr m_hAmount;
};
