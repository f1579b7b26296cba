// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocBase.h"
#include "platform/CString.h"

// Tax registration of a party (ISDOC PartyTaxScheme). Attached only under a party.
class FAKTURON_API CsIDTaxScheme : public CsIsDocBase
{
public:
    CsIDTaxScheme();
    CsIDTaxScheme(const CsIDTaxScheme& other);
    ~CsIDTaxScheme() override;

    // An empty handle without a filler factory.
    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetCompanyId();
    void SetCompanyId(CString value);
    CString GetTaxScheme();
    void SetTaxScheme(CString value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strCompanyId;
    CString m_strTaxScheme;
};
