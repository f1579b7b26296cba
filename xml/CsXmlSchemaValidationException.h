// SPDX-License-Identifier: MIT
#pragma once

#include "xml/CsGenericXmlException.h"

// One error found while validating or loading a document: code SCHEMA_VALIDATION_FAILED for a schema
// error, XSD_SCHEMA_NOT_PARSED for a schema that cannot be used, XML_FILE_PARSE_FAILED or LOAD_FAILED
// for a document that did not load; the message, the line of the document (-1 when none is known)
// and its column (-1 when none is known). Collected in lists by value and thrown by pointer.
class MARKORA_API CsXmlSchemaValidationException : public CsGenericXmlException
{
    DECLARE_DYNAMIC(CsXmlSchemaValidationException)
public:
    // Why a document did not load (records of code XML_FILE_PARSE_FAILED or LOAD_FAILED), so that a caller
    // can say it in its own words; lrNone for every other record.
    enum LoadReason
    {
        lrNone = 0,
        // The DTD declares entities, which are refused before any can be referenced.
        lrEntities = 1,
        // Elements nested deeper than the parser's limit.
        lrTooDeep = 2,
        // One text node larger than the parser's limit.
        lrHugeText = 3,
        // No bytes, or no root element.
        lrEmpty = 4,
        // Larger than the layer's document size limit.
        lrTooLarge = 5,
        // The file cannot be opened or read.
        lrUnreadable = 6,
        // Any other parse error: the record's line and column say where.
        lrNotWellFormed = 7,
        // A folder, a FIFO, a socket or a device where a file was expected: never read.
        lrNotRegularFile = 8,
        // The document refers to entities it does not declare (an external DTD would, which is never read).
        lrEntityReference = 9,
        // A start tag with more attributes than any document this program reads can use (the parser's time would
        // grow with their square), refused before the parser reads the tag; the same for namespace declarations in
        // scope at one element.
        lrTooManyAttributes = 10,
        lrTooManyNamespaces = 11,
        // The DTD declares attribute lists: defaults the parser would add to tags, uncounted. Refused as entities are.
        lrAttributeLists = 12,
        // An encoding the program does not read: UCS-4, EBCDIC, or a name no converter knows.
        lrUnknownEncoding = 13,
        // The XML declaration names an encoding the document's first bytes contradict.
        lrEncodingMismatch = 14,
        // An XML declaration longer than CsLibXml2Layer::MAX_XML_DECLARATION characters.
        lrDeclarationTooLong = 15,
        // Bytes that are not characters of the document's encoding.
        lrBadEncodingBytes = 16
    };

    CsXmlSchemaValidationException();
    CsXmlSchemaValidationException(int line, const CString& message);
    CsXmlSchemaValidationException(int code, int line, int column, const CString& message);
    // The copy takes the source's code as well, even where it is not SCHEMA_VALIDATION_FAILED.
    CsXmlSchemaValidationException(const CsXmlSchemaValidationException& other);
    CsXmlSchemaValidationException& operator=(const CsXmlSchemaValidationException& other);

    int GetLineNumber() const { return m_iLineNumber; }
    int GetColumnNumber() const { return m_iColumnNumber; }

    int m_iLineNumber;
    int m_iColumnNumber = -1;
    int m_iReason = lrNone;

protected:
    using CsGenericXmlException::Copy;
    virtual void Copy(const CsXmlSchemaValidationException& other);
};
