// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIDOriginalDocRef.h"

// An invoice line's reference to a preceding document.
class FAKTURON_API CsIDOriginalDocRefEx : public CsIDOriginalDocRef
{
public:
    CsIDOriginalDocRefEx();
    CsIDOriginalDocRefEx(const CsIDOriginalDocRefEx& other);
    ~CsIDOriginalDocRefEx() override;

    // Overridden together with GetFragmentType, so that a line's reference is not filled or
    // identified as the document-level one.
    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetLineId();
    void SetLineId(CString value);

protected:
    // Stricter than the base class, which does not look at the parent.
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strLineId;
};
