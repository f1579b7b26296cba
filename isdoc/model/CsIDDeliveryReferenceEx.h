// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/model/CsIDDeliveryReference.h"

// An invoice line's reference to a delivery note; the inherited UniqueId holds the number of the
// document's delivery reference that the line points to (the ISDOC 6 "ref" attribute).
class FAKTURON_API CsIDDeliveryReferenceEx : public CsIDDeliveryReference
{
public:
    CsIDDeliveryReferenceEx();
    // Like its base, the copy starts unattached, valid and unfilled.
    CsIDDeliveryReferenceEx(const CsIDDeliveryReferenceEx& other);
    ~CsIDDeliveryReferenceEx() override;
    CsIDDeliveryReferenceEx& operator=(const CsIDDeliveryReferenceEx& other);

    CsIsDocFillerPtr GetInstanceFiller() override;
    int GetFragmentType() override;

    CString GetLineId();
    void SetLineId(CString value);

protected:
    int IsAssignableTo(CsIsDocBase* parent) override;

private:
    CString m_strLineId;
};
