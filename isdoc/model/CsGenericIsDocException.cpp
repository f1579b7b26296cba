// SPDX-License-Identifier: MIT
#include "isdoc/model/CsGenericIsDocException.h"

#include <utility>

// Carries an error code and a message, with copying and assignment both going through the virtual
// Copy.
CsGenericIsDocException::CsGenericIsDocException() : m_iErrorCode(0) {}

CsGenericIsDocException::CsGenericIsDocException(int errorCode, CString message)
    : m_iErrorCode(errorCode), m_strMessage(std::move(message))
{
}

CsGenericIsDocException::CsGenericIsDocException(const CsGenericIsDocException& other) : CException(), m_iErrorCode(0)
{
    // During construction this call runs this class's Copy, not a subclass's override, so a
    // subclass has to copy its own fields in its own copy constructor. In operator= the override
    // does run.
    Copy(other);
}

CsGenericIsDocException::~CsGenericIsDocException() = default;

CsGenericIsDocException& CsGenericIsDocException::operator=(const CsGenericIsDocException& other)
{
    if (this != &other)
    {
        Copy(other);
    }
    return *this;
}

void CsGenericIsDocException::Copy(const CsGenericIsDocException& other)
{
    m_iErrorCode = other.m_iErrorCode;
    m_strMessage = other.m_strMessage;
}
