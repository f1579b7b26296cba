// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocBase.h"
#include "platform/CString.h"

// One bank account: the account of a bank transfer or an alternative account of the payment means.
class FAKTURON_API CsIDBankAccount : public CsIsDocBase
{
public:
    CsIDBankAccount();
    // The copy starts unattached, valid and unfilled, whatever its source was.
    CsIDBankAccount(const CsIDBankAccount& other);
    ~CsIDBankAccount() override;
    // Takes the five texts only: the parent link and the flags stay, and the object is not marked dirty.
    void operator=(const CsIDBankAccount& other);

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    // The account number.
    CString GetId();
    void SetId(CString value);
    CString GetBankCode();
    void SetBankCode(CString value);
    CString GetName();
    void SetName(CString value);
    CString GetIBAN();
    void SetIBAN(CString value);
    CString GetBIC();
    void SetBIC(CString value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strId;
    CString m_strBankCode;
    CString m_strName;
    CString m_strIBAN;
    CString m_strBIC;
};
