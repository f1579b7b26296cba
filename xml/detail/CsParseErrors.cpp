// SPDX-License-Identifier: MIT
#include "xml/detail/CsParseErrors.h"

#include "xml/XmlExceptionCodes.h"

#include <libxml/xmlerror.h>

#include <string>
#include <string_view>

namespace CsParseErrors
{
namespace
{
using Record = CsXmlSchemaValidationException;

// A case-sensitive search anywhere in the message. An empty message matches none of the wordings
// looked for here, so an error without a text falls through to whatever its code alone can tell.
bool Has(std::string_view message, std::string_view part)
{
    return message.find(part) != std::string_view::npos;
}

// One code serves several faults in libxml2 2.9; the parser's fixed wording tells them apart.
int ProblemOf(const _xmlError& error, std::string_view message)
{
    // The code picks the case, and the wording is read only where a code is shared. ppNone means
    // that no closer problem is known: Finding then gives its general sentence, and the code still
    // reaches the record through m_iParserCode.
    switch (error.code)
    {
    // The depth limit can come under this code too, but ReasonOf has recognised it by then and
    // Read does not ask for a problem. What is left is named only when the start tag outran the
    // look-ahead.
    case XML_ERR_INTERNAL_ERROR:
        return Has(message, "Huge input lookup") ? Record::ppStartTagTooLong : Record::ppNone;
    case XML_ERR_TAG_NOT_FINISHED:
        return Record::ppEndsInElement;
    case XML_ERR_TAG_NAME_MISMATCH:
        return Record::ppEndTagMismatch;
    case XML_ERR_GT_REQUIRED:
        return Record::ppTagNotClosed;
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
        return Record::ppAttributeWithoutValue;
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
        return Record::ppAttributeNotQuoted;
    // The length limit and a missing closing quote share this code. Without the length wording the
    // result is the same problem as for a missing opening quote.
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
        return Has(message, "AttValue length too long") ? Record::ppAttributeValueTooLong
                                                        : Record::ppAttributeNotQuoted;
    case XML_ERR_LT_IN_ATTRIBUTE:
        return Record::ppLessThanInAttribute;
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return Record::ppAttributeRepeated;
    case XML_NS_ERR_ATTRIBUTE_REDEFINED:
        return Record::ppAttributeRepeatedInNamespace;
    case XML_ERR_SPACE_REQUIRED:
        // Also "Blank needed here" of a declaration.
        return Has(message, "attributes construct error") ? Record::ppAttributesMalformed : Record::ppNone;
    // Three unrelated faults lack a name here: a start tag, an attribute and an entity reference.
    // A name missing elsewhere, as in a declaration, matches none of the wordings and stays
    // ppNone.
    case XML_ERR_NAME_REQUIRED:
        if (Has(message, "StartTag: invalid element name"))
        {
            return Record::ppInvalidElementName;
        }
        if (Has(message, "error parsing attribute name"))
        {
            return Record::ppInvalidAttributeName;
        }
        return Has(message, "EntityRef: no name") ? Record::ppUnescapedAmpersand : Record::ppNone;
    case XML_ERR_ENTITYREF_NO_NAME:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return Record::ppUnescapedAmpersand;
    case XML_ERR_UNDECLARED_ENTITY:
        return Record::ppUndefinedEntity;
    // Three outcomes for one code. For "&#0;" libxml2 writes "xmlParseCharRef: invalid xmlChar
    // value 0", which holds "CharRef" and so counts as a bad reference; the same character
    // standing raw in the text gives ppInvalidCharacter.
    case XML_ERR_INVALID_CHAR:
        if (Has(message, "not proper UTF-8"))
        {
            return Record::ppNotUtf8;
        }
        return Has(message, "CharRef") ? Record::ppInvalidCharacterReference : Record::ppInvalidCharacter;
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_CHARREF:
        return Record::ppInvalidCharacterReference;
    case XML_ERR_DOCUMENT_END:
        return Record::ppContentAfterRoot;
    case XML_ERR_RESERVED_XML_NAME:
        // Also a processing instruction whose target is "xml" in another case.
        return Has(message, "XML declaration allowed only at the start") ? Record::ppDeclarationNotFirst
                                                                         : Record::ppNone;
    // libxml2 raises these only in an XML declaration (or the text declaration of an entity, which is never read).
    case XML_ERR_XMLDECL_NOT_STARTED:
    case XML_ERR_XMLDECL_NOT_FINISHED:
    case XML_ERR_VERSION_MISSING:
    case XML_ERR_UNKNOWN_VERSION:
    case XML_ERR_STRING_NOT_STARTED:
    case XML_ERR_STRING_NOT_CLOSED:
    case XML_ERR_EQUAL_REQUIRED:
    case XML_ERR_ENCODING_NAME:
    case XML_ERR_STANDALONE_VALUE:
        return Record::ppDeclarationMalformed;
    case XML_ERR_COMMENT_NOT_FINISHED:
        return Record::ppCommentNotClosed;
    case XML_ERR_HYPHEN_IN_COMMENT:
        return Record::ppDoubleHyphenInComment;
    case XML_ERR_CDATA_NOT_FINISHED:
        return Record::ppCDataNotClosed;
    case XML_ERR_PI_NOT_FINISHED:
        return Record::ppInstructionNotClosed;
    default:
        return Record::ppNone;
    }
}

// libxml2 2.9 reports its depth and text-size limits under generic codes (an internal error, out of memory), so they
// are told apart by the fixed wording of its own messages. A document without a root element (nothing, or text, where
// the root's start tag belongs) has a code of its own.
int ReasonOf(const _xmlError& error, std::string_view message)
{
    // This code is enough by itself, so it is tested before any wording. Whatever matches none of
    // the three tests is lrNotWellFormed, the one reason for which Read goes on to ask ProblemOf.
    if (error.code == XML_ERR_DOCUMENT_EMPTY)
    {
        return Record::lrEmpty;
    }
    if (Has(message, "Excessive depth"))
    {
        return Record::lrTooDeep;
    }
    if (Has(message, "huge text node"))
    {
        return Record::lrHugeText;
    }
    return Record::lrNotWellFormed;
}

// The phrase goes into the middle of Message's sentence, after a colon and before the code in
// brackets, hence no capital and no full stop. A problem added to ProblemOf needs a case here, or
// it reads as the general phrase of the default.
const char* Finding(int problem)
{
    switch (problem)
    {
    case Record::ppEndsInElement:
        return "the file ends inside an element";
    case Record::ppEndTagMismatch:
        return "an end tag closes another element than the one open";
    case Record::ppTagNotClosed:
        return "a tag has no closing '>'";
    case Record::ppAttributeWithoutValue:
        return "an attribute has no value";
    case Record::ppAttributeNotQuoted:
        return "an attribute value lacks a quote";
    case Record::ppLessThanInAttribute:
        return "an attribute value holds a '<'";
    case Record::ppAttributeRepeated:
        return "one attribute stands twice in a start tag";
    case Record::ppAttributeRepeatedInNamespace:
        return "one attribute stands twice in a start tag, under two prefixes of one namespace";
    case Record::ppAttributesMalformed:
        return "the attributes of a start tag are written wrong";
    case Record::ppInvalidElementName:
        return "a '<' is followed by no element name";
    case Record::ppInvalidAttributeName:
        return "an attribute's name is no name";
    case Record::ppUnescapedAmpersand:
        return "a '&' starts no reference";
    case Record::ppUndefinedEntity:
        return "a reference names an entity that is not declared";
    case Record::ppInvalidCharacter:
        return "a character XML does not allow";
    case Record::ppInvalidCharacterReference:
        return "a character reference that is wrong or names a character XML does not allow";
    case Record::ppNotUtf8:
        return "bytes that are not UTF-8";
    case Record::ppStartTagTooLong:
        return "a start tag longer than the parser looks ahead (10,000,000 bytes)";
    case Record::ppAttributeValueTooLong:
        return "an attribute value longer than the parser reads (10,000,000 bytes)";
    case Record::ppContentAfterRoot:
        return "content after the root element";
    case Record::ppDeclarationNotFirst:
        return "an XML declaration after the start of the file";
    case Record::ppDeclarationMalformed:
        return "the XML declaration is written wrong";
    case Record::ppCommentNotClosed:
        return "a comment has no end";
    case Record::ppCDataNotClosed:
        return "a CDATA section has no end";
    case Record::ppInstructionNotClosed:
        return "a processing instruction has no end";
    case Record::ppDoubleHyphenInComment:
        return "a comment holds '--'";
    default:
        return "the parser found an error";
    }
}

// Reads the reason, the problem and the parser's code, so these must be set before the call. An
// end tag mismatch gives "The document is not well-formed XML: an end tag closes another element
// than the one open (libxml2 error 76)." Names taken from the document stay in their own fields
// and out of this text.
CString Message(const Record& record)
{
    switch (record.m_iReason)
    {
    case Record::lrEmpty:
        return "The document has no root element.";
    case Record::lrTooDeep:
        return "The elements are nested deeper than the parser's depth limit.";
    case Record::lrHugeText:
        return "A text node is larger than the parser's limit for a huge text node.";
    default:
        break;
    }
    // The joined std::string is a temporary that lives to the end of this statement, so c_str()
    // stays valid while the CString is built from it.
    return CString(("The document is not well-formed XML: " + std::string(Finding(record.m_iParseProblem)) +
                    " (libxml2 error " + std::to_string(record.m_iParserCode) + ").")
                       .c_str());
}

// libxml2 leaves a string field null when the error has nothing for it. Null becomes an empty
// CString, which the IsEmpty tests below take as "no name given".
CString Name(const char* text)
{
    return CString(text != nullptr ? text : "");
}

// A name as the document writes it: libxml2 gives the prefix first where there is one, else the local name alone.
CString QualifiedName(const char* first, const char* second)
{
    // A repeated xlink:href arrives as "xlink" and "href" and is joined to "xlink:href"; a
    // repeated id arrives as "id" and null and stays "id".
    return second != nullptr ? Name(first) + ":" + Name(second) : Name(first);
}
} // namespace

// Builds the record in a fixed order: the reason first, then the problem, which depends on it,
// then the names, which depend on the problem, and the message last.
CsXmlSchemaValidationException Read(const _xmlError& error)
{
    const std::string_view message = error.message != nullptr ? error.message : "";
    Record record(XmlExceptionCodes::XML_FILE_PARSE_FAILED, error.line, error.int2, CString());
    record.m_iParserCode = error.code;
    record.m_iReason = ReasonOf(error, message);
    // A limit or an empty document has its own reason and gets ppNone, so the switch below stores
    // no name for it.
    record.m_iParseProblem = record.m_iReason == Record::lrNotWellFormed ? ProblemOf(error, message) : Record::ppNone;
    // Only the fields that hold a name of the document are kept: others hold its text (a comment's, a CDATA
    // section's) or its bytes.
    switch (record.m_iParseProblem)
    {
    case Record::ppEndsInElement:
    case Record::ppTagNotClosed:
        record.m_strParseElement = Name(error.str1);
        // int1 is the line libxml2 gives for the element. Without a name it belongs to no element,
        // so -1 is stored instead.
        record.m_iParseElementLine = record.m_strParseElement.IsEmpty() ? -1 : error.int1;
        break;
    case Record::ppEndTagMismatch:
        // For <a><b></a> str1 is "b", the element still open, int1 its line, and str2 is "a", the
        // name in the end tag.
        record.m_strParseElement = Name(error.str1);
        record.m_iParseElementLine = error.int1;
        // The parser's word for an end tag whose name it cannot read.
        record.m_strParseName = Name(error.str2) == "unparsable" ? CString() : Name(error.str2);
        break;
    case Record::ppAttributeWithoutValue:
    case Record::ppUndefinedEntity:
        record.m_strParseName = Name(error.str1);
        break;
    case Record::ppAttributeRepeated:
        record.m_strParseName = QualifiedName(error.str1, error.str2);
        break;
    case Record::ppAttributeRepeatedInNamespace:
        // libxml2 names it by its local name (str2 is its namespace).
        record.m_strParseName = Name(error.str1);
        break;
    default:
        break;
    }
    record.m_strMessage = Message(record);
    return record;
}

// True for faults inside a start tag that libxml2 reports without naming the element. Read leaves
// the element empty for these five problems, so the answer starts as true and turns false once
// ReadFollowing has stored a name.
bool AwaitsElement(const CsXmlSchemaValidationException& first)
{
    switch (first.m_iParseProblem)
    {
    case Record::ppAttributeNotQuoted:
    case Record::ppAttributeValueTooLong:
    case Record::ppLessThanInAttribute:
    case Record::ppAttributesMalformed:
    case Record::ppInvalidAttributeName:
        return first.m_strParseElement.IsEmpty();
    default:
        return false;
    }
}

// Completes the first error's record from a later one; true means that the error after this one
// may still bring the name. For <a b=1> the missing quote comes first, then the construct error
// (true), then the unfinished start tag, which gives "a" and its line (false). The problem, the
// code and the message remain those of the first error.
bool ReadFollowing(CsXmlSchemaValidationException& first, const _xmlError& error)
{
    // "attributes construct error" comes between the attribute's error and the tag given up.
    if (error.code == XML_ERR_SPACE_REQUIRED)
    {
        return true;
    }
    if (error.code == XML_ERR_GT_REQUIRED && error.str1 != nullptr)
    {
        first.m_strParseElement = Name(error.str1);
        first.m_iParseElementLine = error.int1;
    }
    // The wait ends here with or without a name. After any other error the element stays empty and
    // AwaitsElement still answers true, so this result has to be heeded as well.
    return false;
}
} // namespace CsParseErrors
