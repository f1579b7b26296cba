// SPDX-License-Identifier: MIT
#pragma once

#include "common/Decimal.h"
#include "isdoc/model/CsIsDocBase.h"

// One amount of an ISDOC document: the local-currency value and, for documents in a foreign
// currency, the value of the element with the suffix Curr. Both are exact decimals.
class FAKTURON_API CsAmount : public CsIsDocBase
{
public:
    CsAmount();
    CsAmount(const CsAmount& other);
    ~CsAmount() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    Decimal GetForeignAmount();
    void SetForeignAmount(Decimal value);
    Decimal GetLocalAmount();
    void SetLocalAmount(Decimal value);
    // Stored as given: callers have relied on reading back the exact number they set.
    int IsForeignCurrency();
    void SetIsForeignCurrency(int value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    Decimal m_decForeignAmount;
    Decimal m_decLocalAmount;
    int m_iIsForeignCurrency = 0;
};
