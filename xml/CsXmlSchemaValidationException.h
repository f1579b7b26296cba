// SPDX-License-Identifier: MIT
#pragma once

#include "xml/CsGenericXmlException.h"

// One schema error found while validating a document: code SCHEMA_VALIDATION_FAILED, the message and
// the line of the validated document (-1 when none is known). Schema validation collects these
// records in lists by value; it never throws them.
class MARKORA_API CsXmlSchemaValidationException : public CsGenericXmlException
{
    DECLARE_DYNAMIC(CsXmlSchemaValidationException)
public:
    CsXmlSchemaValidationException();
    CsXmlSchemaValidationException(int line, const CString& message);
    // The copy takes the source's code as well, even where it is not SCHEMA_VALIDATION_FAILED.
    CsXmlSchemaValidationException(const CsXmlSchemaValidationException& other);
    CsXmlSchemaValidationException& operator=(const CsXmlSchemaValidationException& other);

    int GetLineNumber() const { return m_iLineNumber; }

    int m_iLineNumber;

protected:
    using CsGenericXmlException::Copy;
    virtual void Copy(const CsXmlSchemaValidationException& other);
};
