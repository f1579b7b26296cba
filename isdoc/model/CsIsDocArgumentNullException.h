// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/model/CsGenericIsDocException.h"

// A required argument was empty; always code 201, whatever the message.
class FAKTURON_API CsIsDocArgumentNullException : public CsGenericIsDocException
{
public:
    // Explicit, so that a CString is not silently converted into an exception; the caller chooses
    // the message but not the code.
    explicit CsIsDocArgumentNullException(CString message);
    CsIsDocArgumentNullException(const CsIsDocArgumentNullException& other);
    CsIsDocArgumentNullException(CsIsDocArgumentNullException&& other);
    ~CsIsDocArgumentNullException() override;

    CsIsDocArgumentNullException& operator=(const CsIsDocArgumentNullException& other);
    // Has the same effect as the copy assignment, so the source can still be read afterwards.
    CsIsDocArgumentNullException& operator=(CsIsDocArgumentNullException&& other);
};
