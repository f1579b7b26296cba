// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "viewer/app/CsStatusRecord.h"

// The status page: every record as one row of its type, in order, inside the page text of the string table.
class CsStatusPage
{
public:
    static CString Build(const CsStatusRecords& records);
};
