// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIDOrderReference.h"

// An invoice line's reference to an order; Ref is the Id of the document's order reference that the
// line points to (the ISDOC 6 "ref" attribute) and shares its storage with the inherited Id.
class FAKTURON_API CsIDOrderReferenceEx : public CsIDOrderReference
{
public:
    CsIDOrderReferenceEx();
    CsIDOrderReferenceEx(const CsIDOrderReferenceEx& other);
    ~CsIDOrderReferenceEx() override;
    CsIDOrderReferenceEx& operator=(const CsIDOrderReferenceEx& other);

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetLineId();
    void SetLineId(CString value);
    LONG GetRef() const;
    void SetRef(LONG value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strLineId;
};
