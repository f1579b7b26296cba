// SPDX-License-Identifier: MIT
#include "viewer/app/CsParseErrorTexts.h"

#include "isdoc/io/CsISDOCResMgr.h"
#include "viewer/app/CsVisibleText.h"
#include "xml/CsXmlSchemaValidationException.h"

#include <algorithm>

namespace
{
using Record = CsXmlSchemaValidationException;

// The sentences of the document library's table (see its comments for their arguments).
constexpr unsigned NotWellFormedAt = 1574;
// Used when the error carries no line; it takes no arguments, unlike the sentence above.
constexpr unsigned NotWellFormed = 1575;
constexpr unsigned EndsInElement = 1820;
constexpr unsigned EndTagMismatchNamed = 1821;
constexpr unsigned EndTagMismatch = 1822;
constexpr unsigned StartTagNotClosed = 1823;
constexpr unsigned TagNotClosed = 1824;
constexpr unsigned AttributeWithoutValue = 1825;
constexpr unsigned AttributeNotQuoted = 1826;
constexpr unsigned LessThanInAttribute = 1827;
constexpr unsigned AttributeRepeated = 1828;
constexpr unsigned AttributesMalformed = 1829;
constexpr unsigned InvalidElementName = 1830;
constexpr unsigned InvalidAttributeName = 1831;
constexpr unsigned UnescapedAmpersand = 1832;
constexpr unsigned UndefinedEntity = 1833;
constexpr unsigned InvalidCharacter = 1834;
constexpr unsigned InvalidCharacterReference = 1835;
constexpr unsigned NotUtf8 = 1836;
constexpr unsigned ContentAfterRoot = 1837;
constexpr unsigned DeclarationNotFirst = 1838;
constexpr unsigned DeclarationMalformed = 1839;
constexpr unsigned CommentNotClosed = 1840;
constexpr unsigned CDataNotClosed = 1841;
constexpr unsigned InstructionNotClosed = 1842;
constexpr unsigned DoubleHyphenInComment = 1843;
constexpr unsigned InStartTagOf = 1844;
constexpr unsigned AttributeRepeatedInNamespace = 1845;
constexpr unsigned StartTagTooLong = 1846;
constexpr unsigned AttributeValueTooLong = 1849;

// Loaded anew at each call, so a sentence follows the language the document library has at that
// moment.
CString Text(unsigned id)
{
    return CsISDOCResMgr::LoadStringA(id);
}

// The loaded sentence is itself the format string, so its entry in every language must have
// exactly one string placeholder. The quoted name is a temporary that lives until Format has
// returned.
CString WithName(unsigned id, const CString& name)
{
    CString text;
    text.Format(Text(id).GetString(), CsVisibleText::QuotedPart(name).GetString());
    return text;
}

// As WithName, but the sentence must take the string first and the line number second, in every
// language.
CString WithNameAndLine(unsigned id, const CString& name, int line)
{
    CString text;
    text.Format(Text(id).GetString(), CsVisibleText::QuotedPart(name).GetString(), line);
    return text;
}

// A sentence of its own for each problem it can say whole; empty for the others.
CString Finding(const Record& error)
{
    const CString& element = error.m_strParseElement;
    const CString& name = error.m_strParseName;
    const bool lineKnown = error.m_iParseElementLine > 0;
    switch (error.m_iParseProblem)
    {
    // There is no general sentence for this problem: without the element and its line the finding
    // stays empty, and Describe gives the statement alone.
    case Record::ppEndsInElement:
        return element.IsEmpty() || !lineKnown ? CString()
                                               : WithNameAndLine(EndsInElement, element, error.m_iParseElementLine);
    // Three outcomes: nothing without the open element and its line, a sentence with these two
    // when the end tag's name is missing, and one with all three otherwise.
    case Record::ppEndTagMismatch:
    {
        if (element.IsEmpty() || !lineKnown)
        {
            return CString();
        }
        if (name.IsEmpty())
        {
            return WithNameAndLine(EndTagMismatch, element, error.m_iParseElementLine);
        }
        CString text;
        text.Format(Text(EndTagMismatchNamed).GetString(), CsVisibleText::QuotedPart(element).GetString(),
                    error.m_iParseElementLine, CsVisibleText::QuotedPart(name).GetString());
        return text;
    }
    // Unlike the two cases above, this one falls back to a sentence without arguments, so the user
    // still learns that a tag was not closed.
    case Record::ppTagNotClosed:
        return element.IsEmpty() || !lineKnown ? Text(TagNotClosed)
                                               : WithNameAndLine(StartTagNotClosed, element, error.m_iParseElementLine);
    // This case and the three after it hang on the name alone; the element and its line are left
    // to Describe, which adds them in a further sentence.
    case Record::ppAttributeWithoutValue:
        return name.IsEmpty() ? CString() : WithName(AttributeWithoutValue, name);
    case Record::ppAttributeRepeated:
        return name.IsEmpty() ? CString() : WithName(AttributeRepeated, name);
    case Record::ppAttributeRepeatedInNamespace:
        return name.IsEmpty() ? CString() : WithName(AttributeRepeatedInNamespace, name);
    case Record::ppUndefinedEntity:
        return name.IsEmpty() ? CString() : WithName(UndefinedEntity, name);
    // From here on the sentences take no arguments and are loaded as they are, so a placeholder
    // put into one of them would be shown to the user unfilled.
    case Record::ppAttributeNotQuoted:
        return Text(AttributeNotQuoted);
    case Record::ppLessThanInAttribute:
        return Text(LessThanInAttribute);
    case Record::ppAttributesMalformed:
        return Text(AttributesMalformed);
    case Record::ppInvalidElementName:
        return Text(InvalidElementName);
    case Record::ppInvalidAttributeName:
        return Text(InvalidAttributeName);
    case Record::ppUnescapedAmpersand:
        return Text(UnescapedAmpersand);
    case Record::ppInvalidCharacter:
        return Text(InvalidCharacter);
    case Record::ppInvalidCharacterReference:
        return Text(InvalidCharacterReference);
    case Record::ppNotUtf8:
        return Text(NotUtf8);
    case Record::ppStartTagTooLong:
        return Text(StartTagTooLong);
    case Record::ppAttributeValueTooLong:
        return Text(AttributeValueTooLong);
    case Record::ppContentAfterRoot:
        return Text(ContentAfterRoot);
    case Record::ppDeclarationNotFirst:
        return Text(DeclarationNotFirst);
    case Record::ppDeclarationMalformed:
        return Text(DeclarationMalformed);
    case Record::ppCommentNotClosed:
        return Text(CommentNotClosed);
    case Record::ppCDataNotClosed:
        return Text(CDataNotClosed);
    case Record::ppInstructionNotClosed:
        return Text(InstructionNotClosed);
    case Record::ppDoubleHyphenInComment:
        return Text(DoubleHyphenInComment);
    // A problem added to the record without a case here ends up in this branch: the user then sees
    // only where the error is, not what it is.
    default:
        return CString();
    }
}
} // namespace

// Builds up to three sentences: where the file is not well-formed, what was found there, and in
// which element's start tag.
CString CsParseErrorTexts::Describe(const CsXmlSchemaValidationException& error)
{
    CString statement;
    // Lines count from 1, so 0 or less means that the position is unknown and the sentence without
    // numbers is used.
    if (error.GetLineNumber() > 0)
    {
        statement.Format(Text(NotWellFormedAt).GetString(), error.GetLineNumber(),
                         std::max(error.GetColumnNumber(), 1));
    }
    else
    {
        statement = Text(NotWellFormed);
    }
    CString finding = Finding(error);
    // Returns before the start tag is looked at, so the element is not named without a finding for
    // it to explain.
    if (finding.IsEmpty())
    {
        return statement;
    }
    // The attributes' errors come before the parser names their tag's element, where it does.
    const bool inStartTag = error.m_iParseProblem != Record::ppTagNotClosed &&
                            error.m_iParseProblem != Record::ppEndsInElement &&
                            error.m_iParseProblem != Record::ppEndTagMismatch && !error.m_strParseElement.IsEmpty() &&
                            error.m_iParseElementLine > 0;
    // The three problems left out name the element and its line in their own sentences, so adding
    // them here would say the same twice. Any other problem with a finding gets the addition when
    // both are known, not only those of attributes.
    if (inStartTag)
    {
        finding += " " + WithNameAndLine(InStartTagOf, error.m_strParseElement, error.m_iParseElementLine);
    }
    return statement + " " + finding;
}
