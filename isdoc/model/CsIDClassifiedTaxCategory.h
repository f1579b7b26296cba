// SPDX-License-Identifier: MIT
#pragma once

#include "common/Decimal.h"
#include "isdoc/model/CsIDLocalReverseCharge.h"
#include "isdoc/model/CsIsDocBase.h"

// The VAT classification of an invoice line or a taxed deposit (ISDOC ClassifiedTaxCategory).
class FAKTURON_API CsIDClassifiedTaxCategory : public CsIsDocBase
{
public:
    CsIDClassifiedTaxCategory();
    // The copy gets its own reverse-charge entry.
    CsIDClassifiedTaxCategory(const CsIDClassifiedTaxCategory& other);
    ~CsIDClassifiedTaxCategory() override;
    // Takes the values and a copy of the reverse-charge entry; the parent link and the flags stay,
    // and the object is not marked dirty.
    CsIDClassifiedTaxCategory& operator=(const CsIDClassifiedTaxCategory& other);

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    Decimal GetPercent() const;
    void SetPercent(const Decimal& value);
    // The ISDOC VATCalculationMethod number, stored unchanged.
    int GetVATCalculationMethod() const;
    void SetVATCalculationMethod(int value);
    int IsVATApplicable() const;
    void SetVATApplicable(int value);
    CsLocalReverseChargePtr GetLocalReverseCharge();
    // An empty handle is ignored.
    void SetLocalReverseCharge(CsLocalReverseChargePtr value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;
    virtual void SetChildParentHierarchy();
    void Init();
    void Copy(const CsIDClassifiedTaxCategory& other);

private:
    Decimal m_decPercent;
    int m_iVATCalculationMethod = 0;
    int m_bVATApplicable = 0;
    CsLocalReverseChargePtr m_hLocalReverseCharge;
};
