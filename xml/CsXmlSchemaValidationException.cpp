// SPDX-License-Identifier: MIT
#include "xml/CsXmlSchemaValidationException.h"

#include <utility>

// Builds, copies and moves the records that describe one validation or load error. The
// constructors set code, message and position; the remaining details are public fields that start
// at their defaults and are filled in afterwards. Copy and TakeFields each list the class's own
// fields by hand, so a new field must be added to both or it is lost on copy or on move.
IMPLEMENT_DYNAMIC(CsXmlSchemaValidationException, CsGenericXmlException)

CsXmlSchemaValidationException::CsXmlSchemaValidationException()
    : CsGenericXmlException(XmlExceptionCodes::SCHEMA_VALIDATION_FAILED, CString()), m_iLineNumber(-1)
{
}

CsXmlSchemaValidationException::CsXmlSchemaValidationException(int line, const CString& message)
    : CsGenericXmlException(XmlExceptionCodes::SCHEMA_VALIDATION_FAILED, message), m_iLineNumber(line)
{
}

CsXmlSchemaValidationException::CsXmlSchemaValidationException(int code, int line, int column,
                                                               const CString& message)
    : CsGenericXmlException(code, message), m_iLineNumber(line), m_iColumnNumber(column)
{
}

CsXmlSchemaValidationException::CsXmlSchemaValidationException(const CsXmlSchemaValidationException& other)
    : CsGenericXmlException(XmlExceptionCodes::SCHEMA_VALIDATION_FAILED, CString()), m_iLineNumber(-1)
{
    // Replaces the placeholder code and line set above. In a constructor the virtual call runs
    // this class's Copy, even when a derived object is being built.
    Copy(other);
}

CsXmlSchemaValidationException& CsXmlSchemaValidationException::operator=(const CsXmlSchemaValidationException& other)
{
    if (this != &other)
    {
        Copy(other);
    }
    return *this;
}

// A named rvalue reference is an lvalue, so the base part is copied here; only this class's own
// texts and list are moved, by TakeFields.
CsXmlSchemaValidationException::CsXmlSchemaValidationException(CsXmlSchemaValidationException&& other)
    : CsGenericXmlException(other), m_iLineNumber(other.m_iLineNumber)
{
    TakeFields(other);
}

CsXmlSchemaValidationException& CsXmlSchemaValidationException::operator=(
    CsXmlSchemaValidationException&& other)
{
    if (this != &other)
    {
        // The qualified call copies just the base part; an unqualified one would pick this class's
        // Copy and duplicate the texts that are moved next.
        CsGenericXmlException::Copy(other);
        TakeFields(other);
    }
    return *this;
}

// Numbers stay in the source, but its texts and list are given up, so it should be assigned anew
// before they are read.
void CsXmlSchemaValidationException::TakeFields(CsXmlSchemaValidationException& other) noexcept
{
    m_iLineNumber = other.m_iLineNumber;
    m_iColumnNumber = other.m_iColumnNumber;
    m_iReason = other.m_iReason;
    m_iSchemaProblem = other.m_iSchemaProblem;
    m_strSchemaElement = std::move(other.m_strSchemaElement);
    m_strSchemaAttribute = std::move(other.m_strSchemaAttribute);
    m_strSchemaValue = std::move(other.m_strSchemaValue);
    m_lstSchemaExpected = std::move(other.m_lstSchemaExpected);
    m_iSystemError = other.m_iSystemError;
    m_iParseProblem = other.m_iParseProblem;
    m_iParserCode = other.m_iParserCode;
    m_strParseElement = std::move(other.m_strParseElement);
    m_strParseName = std::move(other.m_strParseName);
    m_iParseElementLine = other.m_iParseElementLine;
}

void CsXmlSchemaValidationException::Copy(const CsXmlSchemaValidationException& other)
{
    CsGenericXmlException::Copy(other);
    m_iLineNumber = other.m_iLineNumber;
    m_iColumnNumber = other.m_iColumnNumber;
    m_iReason = other.m_iReason;
    m_iSchemaProblem = other.m_iSchemaProblem;
    m_strSchemaElement = other.m_strSchemaElement;
    m_strSchemaAttribute = other.m_strSchemaAttribute;
    m_strSchemaValue = other.m_strSchemaValue;
    m_lstSchemaExpected = other.m_lstSchemaExpected;
    m_iSystemError = other.m_iSystemError;
    m_iParseProblem = other.m_iParseProblem;
    m_iParserCode = other.m_iParserCode;
    m_strParseElement = other.m_strParseElement;
    m_strParseName = other.m_strParseName;
    m_iParseElementLine = other.m_iParseElementLine;
}
