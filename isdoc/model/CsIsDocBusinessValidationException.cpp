// SPDX-License-Identifier: MIT
#include "isdoc/model/CsIsDocBusinessValidationException.h"

#include <utility>

// Holds one failed rule as a plain value for the validation array, which needs a default
// constructor and assignment. The path constructor fixes code 206, and PrependMessagePart can then
// extend the path from the front. Copy construction and assignment both go through Copy, so a new
// field has to be added there.
CsIsDocBusinessValidationException::CsIsDocBusinessValidationException()
    : m_eClassType(static_cast<IsDocTypes::ClassTypes>(0)),
      m_eValidationCode(static_cast<BusinessValidationCodes::ValidationException>(0))
{
}

CsIsDocBusinessValidationException::CsIsDocBusinessValidationException(
    CString path, BusinessValidationCodes::ValidationException validationCode, IsDocTypes::ClassTypes classType)
    : CsGenericIsDocException(206, std::move(path)), m_eClassType(classType), m_eValidationCode(validationCode)
{
}

CsIsDocBusinessValidationException::CsIsDocBusinessValidationException(const CsIsDocBusinessValidationException& other)
    : CsIsDocBusinessValidationException()
{
    // Inside a constructor this virtual call reaches this class's Copy, not a derived one.
    Copy(other);
}

CsIsDocBusinessValidationException::~CsIsDocBusinessValidationException() = default;

CsIsDocBusinessValidationException& CsIsDocBusinessValidationException::operator=(
    const CsIsDocBusinessValidationException& other)
{
    if (this != &other)
    {
        Copy(other);
    }
    return *this;
}

void CsIsDocBusinessValidationException::PrependMessagePart(CString part)
{
    // "Invoice/" put before "Line" gives "Invoice/Line".
    part += m_strMessage;
    m_strMessage = std::move(part);
}

void CsIsDocBusinessValidationException::Copy(const CsIsDocBusinessValidationException& other)
{
    CsGenericIsDocException::Copy(other);
    m_eClassType = other.m_eClassType;
    m_eValidationCode = other.m_eValidationCode;
}

template <>
void SerializeElements<CsIsDocBusinessValidationException>(CArchive&, CsIsDocBusinessValidationException*, INT_PTR)
{
    // The general template would archive the elements as raw bytes, which is meaningless for
    // objects that hold strings.
    AfxThrowNotSupportedException();
}
