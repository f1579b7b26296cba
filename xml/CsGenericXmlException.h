// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CException.h"
#include "platform/CString.h"
#include "xml/MarkoraExport.h"
#include "xml/XmlExceptionCodes.h"

// Root of the XML library's exceptions: a code of XmlExceptionCodes and a message. Like every
// framework exception they are created with new, thrown and caught by pointer (as a rule as
// CsGenericXmlException*), and the catcher either rethrows or calls Delete().
class MARKORA_API CsGenericXmlException : public CException
{
    DECLARE_DYNAMIC(CsGenericXmlException)
public:
    CsGenericXmlException(int code, const CString& message);
    CsGenericXmlException(const CsGenericXmlException& other);
    ~CsGenericXmlException() override;

    int GetErrorCode() const { return m_iErrorCode; }
    const CString& GetMessage() const { return m_strMessage; }

    int m_iErrorCode;
    CString m_strMessage;

protected:
    virtual void Copy(const CsGenericXmlException& other);
};

// Raised by no operation of the library; kept for callers that catch it by name.
class MARKORA_API CsXmlCOMException : public CsGenericXmlException
{
    DECLARE_DYNAMIC(CsXmlCOMException)
public:
    CsXmlCOMException(int code, const CString& message);
    CsXmlCOMException(const CsXmlCOMException& other);
    CsXmlCOMException(CsXmlCOMException&& other);
};

// Misuse of a schema or of a node that the caller could have avoided; keeps the code it is given.
class MARKORA_API CsXmlValidationException : public CsGenericXmlException
{
    DECLARE_DYNAMIC(CsXmlValidationException)
public:
    CsXmlValidationException(int code, const CString& message);
    CsXmlValidationException(const CsXmlValidationException& other);
    CsXmlValidationException(CsXmlValidationException&& other);
};

// Always carries XmlExceptionCodes::NULL_ARGUMENT.
class MARKORA_API CsXmlArgumentNullException : public CsGenericXmlException
{
    DECLARE_DYNAMIC(CsXmlArgumentNullException)
public:
    explicit CsXmlArgumentNullException(const CString& message);
    CsXmlArgumentNullException(const CsXmlArgumentNullException& other);
    CsXmlArgumentNullException(CsXmlArgumentNullException&& other);
};

// An operation the node kind does not allow (a child for an attribute, a value for a complex element ...).
class MARKORA_API CsXmlUnsupportedOperationException : public CsGenericXmlException
{
    DECLARE_DYNAMIC(CsXmlUnsupportedOperationException)
public:
    CsXmlUnsupportedOperationException(int code, const CString& message);
    CsXmlUnsupportedOperationException(const CsXmlUnsupportedOperationException& other);
    CsXmlUnsupportedOperationException(CsXmlUnsupportedOperationException&& other);
};
