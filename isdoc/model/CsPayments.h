// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsIsDocCollection.h"
#include "isdoc/model/CsIsDocHandles.h"

// The payments of a payment means (CsIDPaymentMeans), held through CsPaymentsPtr.
class FAKTURON_API CsPayments : public CsIsDocCollection<CsPaymentPtr>
{
public:
    CsPayments() = default;
    // Copy and move both share the source's elements; the source keeps them.
    CsPayments(const CsPayments& other) = default;
    ~CsPayments() override = default;
};
