// SPDX-License-Identifier: MIT
#pragma once

#include "common/Decimal.h"
#include "isdoc/model/CsIsDocBase.h"

// One local reverse-charge entry of a classified tax category (ISDOC 5.3.1 LocalReverseCharge).
class FAKTURON_API CsIDLocalReverseCharge : public CsIsDocBase
{
public:
    CsIDLocalReverseCharge();
    CsIDLocalReverseCharge(const CsIDLocalReverseCharge& other);
    ~CsIDLocalReverseCharge() override;
    // Takes the values only: the parent link and the flags stay, and the object is not marked dirty.
    CsIDLocalReverseCharge& operator=(const CsIDLocalReverseCharge& other);

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetCode() const;
    void SetCode(const CString& value);
    Decimal GetQuantity() const;
    void SetQuantity(const Decimal& value);
    CString GetUnitCode() const;
    void SetUnitCode(const CString& value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;
    void Init();
    void Copy(const CsIDLocalReverseCharge& other);

private:
    CString m_strCode;
    Decimal m_decQuantity;
    CString m_strUnitCode;
};
