// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocBase.h"
#include "platform/CString.h"

// Contact person of a party (ISDOC Contact). Attached only under a party.
class FAKTURON_API CsIDPerson : public CsIsDocBase
{
public:
    CsIDPerson();
    CsIDPerson(const CsIDPerson& other);
    ~CsIDPerson() override;

    // An empty handle without a filler factory.
    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetName();
    void SetName(CString value);
    CString GetEmail();
    void SetEmail(CString value);
    CString GetPhone();
    void SetPhone(CString value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strName;
    CString m_strEmail;
    CString m_strPhone;
};
