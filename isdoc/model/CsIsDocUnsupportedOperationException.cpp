// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocUnsupportedOperationException.h"

#include <utility>

// Carries the code and message of a refused operation. It adds no data of its own, so
// construction, copying and assignment all pass to CsGenericIsDocException.
CsIsDocUnsupportedOperationException::CsIsDocUnsupportedOperationException(int errorCode, CString message)
    : CsGenericIsDocException(errorCode, std::move(message))
{
}

CsIsDocUnsupportedOperationException::CsIsDocUnsupportedOperationException(
    const CsIsDocUnsupportedOperationException& other)
    : CsGenericIsDocException(other)
{
}

// A move copies: the source keeps its code and message.
CsIsDocUnsupportedOperationException::CsIsDocUnsupportedOperationException(CsIsDocUnsupportedOperationException&& other)
    : CsGenericIsDocException(other)
{
}

CsIsDocUnsupportedOperationException::~CsIsDocUnsupportedOperationException() = default;

CsIsDocUnsupportedOperationException& CsIsDocUnsupportedOperationException::operator=(
    const CsIsDocUnsupportedOperationException& other)
{
    // Self-assignment is not tested here and reaches the base operator too.
    CsGenericIsDocException::operator=(other);
    return *this;
}

CsIsDocUnsupportedOperationException& CsIsDocUnsupportedOperationException::operator=(
    CsIsDocUnsupportedOperationException&& other)
{
    // Inside the body the parameter has a name and counts as an lvalue, so the base copies and the
    // source keeps its values.
    CsGenericIsDocException::operator=(other);
    return *this;
}
