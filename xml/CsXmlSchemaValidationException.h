// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "xml/CsGenericXmlException.h"

// One error found while validating or loading a document: code SCHEMA_VALIDATION_FAILED for a schema
// error, XSD_SCHEMA_NOT_PARSED for a schema that cannot be used, XML_FILE_PARSE_FAILED or LOAD_FAILED
// for a document that did not load; the message, the line of the document (-1 when none is known)
// and its column (-1 when none is known). Collected in lists by value and thrown by pointer.
class MARKORA_API CsXmlSchemaValidationException : public CsGenericXmlException
{
    DECLARE_DYNAMIC(CsXmlSchemaValidationException)
public:
    // What one validation keeps: the first MAX_KEPT_PER_VALIDATION errors as records, then only a count of the
    // further ones; it stops once MAX_COUNTED_PER_VALIDATION errors are counted, so that a count past it is a lower
    // bound.
    static constexpr int MAX_KEPT_PER_VALIDATION = 200;
    static constexpr int MAX_COUNTED_PER_VALIDATION = 10000;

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
        lrBadEncodingBytes = 16,
        // More distinct names, namespaces and short values than CsLibXml2Layer::MAX_DISTINCT_NAMES, more ID attributes
        // than MAX_ID_ATTRIBUTES, or more nodes than MAX_DOCUMENT_NODES, counted in what libxml2 keeps as it parses:
        // the parse is stopped a few thousand bytes past the bound.
        lrTooManyNames = 17,
        lrTooManyIds = 18,
        lrTooManyNodes = 19
    };

    CsXmlSchemaValidationException();
    CsXmlSchemaValidationException(int line, const CString& message);
    CsXmlSchemaValidationException(int code, int line, int column, const CString& message);
    // The copy takes the source's code as well, even where it is not SCHEMA_VALIDATION_FAILED.
    CsXmlSchemaValidationException(const CsXmlSchemaValidationException& other);
    CsXmlSchemaValidationException& operator=(const CsXmlSchemaValidationException& other);
    // A list that grows moves its records instead of copying each one's texts and names again.
    CsXmlSchemaValidationException(CsXmlSchemaValidationException&& other);
    CsXmlSchemaValidationException& operator=(CsXmlSchemaValidationException&& other);

    int GetLineNumber() const { return m_iLineNumber; }
    int GetColumnNumber() const { return m_iColumnNumber; }

    int m_iLineNumber;
    int m_iColumnNumber = -1;
    int m_iReason = lrNone;

    // What a schema error (SCHEMA_VALIDATION_FAILED) found, taken from the validator's own code, so that a caller can
    // say it in its own words; spNone where the validator said something else.
    enum SchemaProblem
    {
        spNone = 0,
        // An element the schema does not allow at its place (m_lstSchemaExpected: what it allows there).
        spElementNotExpected = 1,
        // An element that ends while the schema still asks for a child (m_lstSchemaExpected: the children asked for).
        spChildMissing = 2,
        // Text or child elements in an element whose type allows no such content.
        spContentNotAllowed = 3,
        // A value (of the element, or of m_strSchemaAttribute) that is not valid for its type: a date, a number, a
        // pattern, a length or a range that does not fit. m_strSchemaValue: the value.
        spValueInvalid = 4,
        // A value that is none of the values the schema lists.
        spValueNotListed = 5,
        spAttributeNotAllowed = 6,
        spAttributeMissing = 7,
        // The root element is none the schema declares (another name or namespace).
        spRootNotDeclared = 8,
        // No schema could be used for the document (none for its version, or one that does not parse).
        spSchemaUnusable = 9
    };
    int m_iSchemaProblem = spNone;
    // The local names of the element and of the attribute the error concerns (no namespace), as the document has
    // them; empty when the validator named none.
    CString m_strSchemaElement;
    CString m_strSchemaAttribute;
    // The refused value as the document has it; empty for the other problems.
    CString m_strSchemaValue;
    // The local names of the elements the schema expected, in its order; "*" stands for any element of a namespace.
    CsList<CString> m_lstSchemaExpected;
    // The system's error number when the file could not be read (a record of reason lrUnreadable); 0 when unknown.
    int m_iSystemError = 0;

    // What the parser found in a document that is not well-formed (a record of code XML_FILE_PARSE_FAILED), taken from
    // libxml2's own code, so that a caller can say it in its own words; ppNone where it found something else.
    enum ParseProblem
    {
        ppNone = 0,
        // The file ends inside m_strParseElement, started on m_iParseElementLine: it is cut short.
        ppEndsInElement = 1,
        // An end tag closes another element (m_strParseName; empty when the tag has no readable name) than the one
        // open, m_strParseElement, started on m_iParseElementLine.
        ppEndTagMismatch = 2,
        // A tag without its closing ">": the start tag of m_strParseElement (on m_iParseElementLine), or an end tag
        // when no element is named.
        ppTagNotClosed = 3,
        // An attribute (m_strParseName) without "=" and a value.
        ppAttributeWithoutValue = 4,
        // An attribute value without its opening or closing quote.
        ppAttributeNotQuoted = 5,
        // A "<" in an attribute value: unescaped, or the value's closing quote is missing.
        ppLessThanInAttribute = 6,
        // One attribute (m_strParseName) twice in one start tag.
        ppAttributeRepeated = 7,
        // The attributes of a start tag written wrong, for example with no white space between them.
        ppAttributesMalformed = 8,
        // A "<" followed by no element name: a "<" of the text not escaped, or a name that is none.
        ppInvalidElementName = 9,
        ppInvalidAttributeName = 10,
        // A "&" that starts no reference: an ampersand of the text not escaped.
        ppUnescapedAmpersand = 11,
        // A reference to an entity (m_strParseName) that XML does not know and no DTD declares.
        ppUndefinedEntity = 12,
        // A character XML does not allow (a control character), or a character reference that is wrong or to one.
        ppInvalidCharacter = 13,
        ppInvalidCharacterReference = 14,
        // Bytes that are not UTF-8 in a document read as UTF-8 (declared so, or declaring nothing).
        ppNotUtf8 = 15,
        // Anything after the root element's end but comments, instructions and white space.
        ppContentAfterRoot = 16,
        // An XML declaration after the file's first byte, or one written wrong.
        ppDeclarationNotFirst = 17,
        ppDeclarationMalformed = 18,
        // A comment, a CDATA section or a processing instruction without its end; "--" inside a comment.
        ppCommentNotClosed = 19,
        ppCDataNotClosed = 20,
        ppInstructionNotClosed = 21,
        ppDoubleHyphenInComment = 22,
        // One attribute twice in one start tag under two prefixes of one namespace (m_strParseName: its local name),
        // which Namespaces in XML does not allow.
        ppAttributeRepeatedInNamespace = 23,
        // A start tag longer than the parser looks ahead for its ">" (10,000,000 bytes: a name, an attribute or
        // white space beyond any measure); libxml2 says it with its internal-error code.
        ppStartTagTooLong = 24,
        // An attribute value longer than the parser reads (10,000,000 bytes); libxml2 says it with the code of a value
        // without its closing quote.
        ppAttributeValueTooLong = 25
    };
    int m_iParseProblem = ppNone;
    // libxml2's own code of the parser's error (xmlParserErrors); 0 for every other record.
    int m_iParserCode = 0;
    // The names the problem concerns as the document writes them (with their prefix), empty where the parser named
    // none; the line of the element's start tag, -1 when none is known.
    CString m_strParseElement;
    CString m_strParseName;
    int m_iParseElementLine = -1;

protected:
    using CsGenericXmlException::Copy;
    virtual void Copy(const CsXmlSchemaValidationException& other);

private:
    void TakeFields(CsXmlSchemaValidationException& other) noexcept;
};
