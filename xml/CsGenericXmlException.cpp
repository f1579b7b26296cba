// SPDX-License-Identifier: MIT
#include "xml/CsGenericXmlException.h"

// Defines the exception family of the XML library: a root that holds an error code and a message,
// and four kinds that add no data of their own. The derived constructors pass their arguments to
// the root, and copying or moving one ends in the root's copy constructor, which takes both values
// over through Copy. In each macro the second name must be the direct base, because run-time type
// checks climb that chain.
IMPLEMENT_DYNAMIC(CsGenericXmlException, CException)
IMPLEMENT_DYNAMIC(CsXmlCOMException, CsGenericXmlException)
IMPLEMENT_DYNAMIC(CsXmlValidationException, CsGenericXmlException)
IMPLEMENT_DYNAMIC(CsXmlArgumentNullException, CsGenericXmlException)
IMPLEMENT_DYNAMIC(CsXmlUnsupportedOperationException, CsGenericXmlException)

CsGenericXmlException::CsGenericXmlException(int code, const CString& message)
    : m_iErrorCode(code), m_strMessage(message)
{
}

// The framework part is constructed anew (auto-delete set), as for any exception made with new.
CsGenericXmlException::CsGenericXmlException(const CsGenericXmlException& other)
    : CException(), m_iErrorCode(XmlExceptionCodes::GENERIC_ERROR)
{
    // While this constructor runs, the virtual call reaches this class's Copy even when a derived
    // exception is being copied, so an override further down would not take part. The code set in
    // the initializer list is only a start value, replaced here.
    Copy(other);
}

CsGenericXmlException::~CsGenericXmlException() = default;

void CsGenericXmlException::Copy(const CsGenericXmlException& other)
{
    m_iErrorCode = other.m_iErrorCode;
    m_strMessage = other.m_strMessage;
}

CsXmlCOMException::CsXmlCOMException(int code, const CString& message) : CsGenericXmlException(code, message) {}

CsXmlCOMException::CsXmlCOMException(const CsXmlCOMException& other) : CsGenericXmlException(other) {}

// Moving copies: the source keeps its code and message.
CsXmlCOMException::CsXmlCOMException(CsXmlCOMException&& other) : CsGenericXmlException(other) {}

CsXmlValidationException::CsXmlValidationException(int code, const CString& message)
    : CsGenericXmlException(code, message)
{
}

CsXmlValidationException::CsXmlValidationException(const CsXmlValidationException& other) : CsGenericXmlException(other)
{
}

// The named parameter is an lvalue, so it binds to the root's const-reference copy constructor and
// nothing is taken from the source.
CsXmlValidationException::CsXmlValidationException(CsXmlValidationException&& other) : CsGenericXmlException(other) {}

CsXmlArgumentNullException::CsXmlArgumentNullException(const CString& message)
    : CsGenericXmlException(XmlExceptionCodes::NULL_ARGUMENT, message)
{
}

CsXmlArgumentNullException::CsXmlArgumentNullException(const CsXmlArgumentNullException& other)
    : CsGenericXmlException(other)
{
}

CsXmlArgumentNullException::CsXmlArgumentNullException(CsXmlArgumentNullException&& other)
    : CsGenericXmlException(other)
{
}

CsXmlUnsupportedOperationException::CsXmlUnsupportedOperationException(int code, const CString& message)
    : CsGenericXmlException(code, message)
{
}

CsXmlUnsupportedOperationException::CsXmlUnsupportedOperationException(const CsXmlUnsupportedOperationException& other)
    : CsGenericXmlException(other)
{
}

CsXmlUnsupportedOperationException::CsXmlUnsupportedOperationException(CsXmlUnsupportedOperationException&& other)
    : CsGenericXmlException(other)
{
}
