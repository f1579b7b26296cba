// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsGenericIsDocException.h"

// A refused operation: 202 unsuitable filler factory, 203 refused attachment, 205 list index out of range,
// 207 and 208 from the resource manager.
class FAKTURON_API CsIsDocUnsupportedOperationException : public CsGenericIsDocException
{
public:
    CsIsDocUnsupportedOperationException(int errorCode, CString message);
    CsIsDocUnsupportedOperationException(const CsIsDocUnsupportedOperationException& other);
    CsIsDocUnsupportedOperationException(CsIsDocUnsupportedOperationException&& other);
    ~CsIsDocUnsupportedOperationException() override;

    CsIsDocUnsupportedOperationException& operator=(const CsIsDocUnsupportedOperationException& other);
    CsIsDocUnsupportedOperationException& operator=(CsIsDocUnsupportedOperationException&& other);
};
