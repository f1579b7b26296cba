// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocArgumentNullException.h"

#include <utility>

// Fixes the code at 201 and leaves storing, copying and assigning to the generic exception class.
// The class has no fields of its own, so forwarding to the base carries everything over.
CsIsDocArgumentNullException::CsIsDocArgumentNullException(CString message)
    : CsGenericIsDocException(201, std::move(message))
{
}

CsIsDocArgumentNullException::CsIsDocArgumentNullException(const CsIsDocArgumentNullException& other)
    : CsGenericIsDocException(other)
{
}

// A move copies: the source keeps its code and message.
CsIsDocArgumentNullException::CsIsDocArgumentNullException(CsIsDocArgumentNullException&& other)
    : CsGenericIsDocException(other)
{
}

CsIsDocArgumentNullException::~CsIsDocArgumentNullException() = default;

CsIsDocArgumentNullException& CsIsDocArgumentNullException::operator=(const CsIsDocArgumentNullException& other)
{
    CsGenericIsDocException::operator=(other);
    return *this;
}

CsIsDocArgumentNullException& CsIsDocArgumentNullException::operator=(CsIsDocArgumentNullException&& other)
{
    // A named rvalue reference is an lvalue, so this selects the base's copy assignment.
    CsGenericIsDocException::operator=(other);
    return *this;
}
