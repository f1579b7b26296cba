// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocBase.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// A reference of the document to an order (ISDOC OrderReference).
class FAKTURON_API CsIDOrderReference : public CsIsDocBase
{
public:
    CsIDOrderReference();
    CsIDOrderReference(const CsIDOrderReference& other);
    ~CsIDOrderReference() override;
    // Takes the four values only: the parent link and the flags stay, and the object is not marked dirty.
    void operator=(const CsIDOrderReference& other);

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetSalesOrderId();
    void SetSalesOrderId(CString value);
    CString GetExternalOrderId();
    void SetExternalOrderId(CString value);
    COleDateTime GetIssueDate();
    void SetIssueDate(COleDateTime value);
    // The number by which line references point to this reference (the ISDOC 6 "id" attribute).
    LONG GetId() const;
    void SetId(LONG value);
    // The key by which line references point to this reference in ISDOC 6: the text of its "id" attribute
    // (of the "ref" attribute for a line reference), such as "Obj1"; empty when it has none. Setting the
    // number sets the key to its digits; setting the key sets the number to the key's value when the key
    // is a whole number, else to 0.
    CString GetKey() const;
    void SetKey(CString key);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strSalesOrderId;
    CString m_strExternalOrderId;
    COleDateTime m_dtIssueDate;
    LONG m_nId = 0;
    CString m_strKey;
};
