// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIsDocBase.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

// A reference of the document to a delivery note (ISDOC DeliveryNoteReference).
class FAKTURON_API CsIDDeliveryReference : public CsIsDocBase
{
public:
    CsIDDeliveryReference();
    // The copy starts unattached, valid and unfilled, whatever its source was.
    CsIDDeliveryReference(const CsIDDeliveryReference& other);
    ~CsIDDeliveryReference() override;
    // Takes the three values only: the parent link and the flags stay, and the object is not marked dirty.
    void operator=(const CsIDDeliveryReference& other);

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetId();
    void SetId(CString value);
    COleDateTime GetIssueDate();
    void SetIssueDate(COleDateTime value);
    // The number by which line references point to this reference (the ISDOC 6 "id" attribute); a
    // line's reference keeps here the number it points to.
    LONG GetUniqueId() const;
    void SetUniqueId(LONG value);
    // The key by which line references point to this reference in ISDOC 6: the text of its "id" attribute
    // (of the "ref" attribute for a line reference), such as "Obj1"; empty when it has none. Setting the
    // unique id sets the key to its digits; setting the key sets the number to the key's value when the key
    // is a whole number, else to 0.
    CString GetKey() const;
    void SetKey(CString key);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strId;
    COleDateTime m_dtIssueDate;
    LONG m_nUniqueId = 0;
    CString m_strKey;
};
