// SPDX-License-Identifier: MIT
#pragma once

#include "common/Decimal.h"
#include "isdoc/model/CsIsDocBase.h"

// The tax category of one line of the tax recapitulation (ISDOC TaxCategory under TaxSubTotal).
class FAKTURON_API CsIDTaxCategory : public CsIsDocBase
{
public:
    CsIDTaxCategory();
    CsIDTaxCategory(const CsIDTaxCategory& other);
    ~CsIDTaxCategory() override;
    // Takes the values only: the parent link and the flags stay, and the object is not marked dirty.
    CsIDTaxCategory& operator=(const CsIDTaxCategory& other);

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    Decimal GetPercent() const;
    void SetPercent(const Decimal& value);
    CString GetTaxScheme() const;
    void SetTaxScheme(const CString& value);
    int IsVATApplicable() const;
    void SetVATApplicable(int value);
    int IsLocalReverseChargeFlag() const;
    void SetLocalReverseChargeFlag(int value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;
    void Init();
    void Copy(const CsIDTaxCategory& other);

private:
    Decimal m_decPercent;
    CString m_strTaxScheme;
    int m_bVATApplicable = 0;
    int m_bLocalReverseChargeFlag = 0;
};
