// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocBase.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"

// A reference of the document to a preceding document that it corrects or settles
// (ISDOC OriginalDocumentReference).
class FAKTURON_API CsIDOriginalDocRef : public CsIsDocBase
{
public:
    CsIDOriginalDocRef();
    CsIDOriginalDocRef(const CsIDOriginalDocRef& other);
    ~CsIDOriginalDocRef() override;

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    // The number of the preceding document.
    CString GetId();
    void SetId(CString value);
    // The UUID of the preceding document.
    CString GetGuid();
    void SetGuid(CString value);
    // The key by which line references point to this reference in ISDOC 6: the text of its "id" attribute
    // (of the "ref" attribute for a line reference); empty when it has none.
    CString GetKey() const;
    void SetKey(CString key);
    COleDateTime GetIssueDate();
    void SetIssueDate(COleDateTime value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strId;
    CString m_strGuid;
    COleDateTime m_dtIssueDate;
    CString m_strKey;
};
