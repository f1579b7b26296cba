// SPDX-License-Identifier: MIT
#include "viewer/app/CsSchemaErrorTexts.h"

#include "isdoc/io/CsISDOCResMgr.h"
#include "viewer/app/CsRefusalTexts.h"
#include "viewer/app/CsVisibleText.h"
#include "xml/CsXmlSchemaValidationException.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The sentences of the document library's table (see its comments for their arguments).
constexpr unsigned SummaryText = 1790;
// Takes the line number first and then the described error. First below takes the description
// alone, for a record without a line.
constexpr unsigned FirstOnLine = 1791;
constexpr unsigned First = 1792;
constexpr unsigned NotExpectedListed = 1793;
constexpr unsigned ExpectedOne = 1794;
constexpr unsigned ExpectedOneOf = 1795;
constexpr unsigned ChildMissingListed = 1796;
constexpr unsigned NotExpected = 1797;
constexpr unsigned ChildMissing = 1798;
constexpr unsigned ContentNotAllowed = 1799;
constexpr unsigned ValueInvalid = 1800;
constexpr unsigned AttributeValueInvalid = 1801;
constexpr unsigned ValueNotListed = 1802;
constexpr unsigned AttributeValueNotListed = 1803;
constexpr unsigned AttributeNotAllowed = 1804;
constexpr unsigned AttributeMissing = 1805;
constexpr unsigned RootNotDeclared = 1806;
constexpr unsigned SchemaUnusable = 1807;
constexpr unsigned ElementRefused = 1808;
constexpr unsigned DocumentRefused = 1809;
constexpr unsigned FurtherErrors = 1847;
constexpr unsigned FurtherErrorsStopped = 1848;

// The names a sentence lists before it stops with an ellipsis.
constexpr int MaxExpectedNames = 6;

CString Text(unsigned id)
{
    return CsISDOCResMgr::LoadStringA(id);
}

// Passes three strings whatever the sentence uses: the loaded text decides how many it takes, and
// the surplus ones are ignored. A sentence formatted here may therefore hold at most three
// placeholders, all for strings; the ones that take a line number are formatted where they are
// used.
CString Format(unsigned id, const CString& first, const CString& second = CString(), const CString& third = CString())
{
    CString text;
    text.Format(Text(id).GetString(), first.GetString(), second.GetString(), third.GetString());
    return text;
}

// "prvek „A“" or "jeden z prvků „A“, „B“, …"; empty when the validator named none. A wildcard of the schema
// names no element and is left out.
CString ExpectedList(const CsList<CString>& names)
{
    CString list;
    int count = 0;
    for (int i = 0; i < names.GetCount(); ++i)
    {
        // Skipped names count neither toward the limit nor in the choice between one and several:
        // "*" followed by "A" leaves count at 1 and gives the ExpectedOne sentence.
        if (names.GetAt(i).IsEmpty() || names.GetAt(i) == "*")
        {
            continue;
        }
        // Tested only once a further usable name turns up, so exactly six names are listed without
        // an ellipsis; a seventh adds the ellipsis and ends the loop.
        if (count == MaxExpectedNames)
        {
            // The three bytes are the UTF-8 form of the ellipsis, U+2026.
            list += ", \xE2\x80\xA6";
            break;
        }
        list += (count > 0 ? ", " : "") + CsVisibleText::QuotedPart(names.GetAt(i));
        ++count;
    }
    // Describe tests for this empty text to choose the sentence that lists no expected elements.
    if (count == 0)
    {
        return CString();
    }
    return Format(count == 1 ? ExpectedOne : ExpectedOneOf, list);
}
} // namespace

CString CsSchemaErrorTexts::Describe(const CsXmlSchemaValidationException& error)
{
    using Record = CsXmlSchemaValidationException;
    const CString element = CsVisibleText::QuotedPart(error.m_strSchemaElement);
    const CString attribute = CsVisibleText::QuotedPart(error.m_strSchemaAttribute);
    const CString value = CsVisibleText::QuotedPart(error.m_strSchemaValue);
    // Emptiness is read from the raw fields, so the choice of sentence does not depend on what
    // quoting makes of an empty name.
    const bool named = !error.m_strSchemaElement.IsEmpty();
    const bool onAttribute = !error.m_strSchemaAttribute.IsEmpty();
    // The sentences chosen in this switch all name the element. A record without one is handled as
    // spNone, which has no case here, and goes on to the general texts after the switch.
    switch (named ? error.m_iSchemaProblem : Record::spNone)
    {
    case Record::spElementNotExpected:
    {
        const CString expected = ExpectedList(error.m_lstSchemaExpected);
        return expected.IsEmpty() ? Format(NotExpected, element) : Format(NotExpectedListed, element, expected);
    }
    case Record::spChildMissing:
    {
        const CString expected = ExpectedList(error.m_lstSchemaExpected);
        return expected.IsEmpty() ? Format(ChildMissing, element) : Format(ChildMissingListed, element, expected);
    }
    case Record::spContentNotAllowed:
        return Format(ContentNotAllowed, element);
    case Record::spValueInvalid:
        // The arguments go value, attribute, element here, but element before attribute for a
        // missing attribute below. The order belongs to the sentence in the table, so the two have
        // to change together.
        return onAttribute ? Format(AttributeValueInvalid, value, attribute, element)
                           : Format(ValueInvalid, value, element);
    case Record::spValueNotListed:
        return onAttribute ? Format(AttributeValueNotListed, value, attribute, element)
                           : Format(ValueNotListed, value, element);
    case Record::spAttributeNotAllowed:
        // A record about an attribute that does not name it cannot fill the sentence, so the
        // general one, which needs only the element, is used.
        return onAttribute ? Format(AttributeNotAllowed, attribute, element) : Format(ElementRefused, element);
    case Record::spAttributeMissing:
        return onAttribute ? Format(AttributeMissing, element, attribute) : Format(ElementRefused, element);
    case Record::spRootNotDeclared:
        return Format(RootNotDeclared, element);
    default:
        break;
    }
    // Tested outside the switch because the switch sees the problem only when an element is named.
    // An unusable schema ends here with or without a name.
    if (error.m_iSchemaProblem == Record::spSchemaUnusable)
    {
        return Text(SchemaUnusable);
    }
    return named ? Format(ElementRefused, element) : Text(DocumentRefused);
}

CString CsSchemaErrorTexts::Further(int further, bool stopped)
{
    if (further <= 0)
    {
        return CString();
    }
    CString text;
    if (stopped)
    {
        // The second number is the fixed bound on counted errors, not something derived from
        // further; it tells the user where the counting ended.
        text.Format(Text(FurtherErrorsStopped).GetString(),
                    CsRefusalTexts::Grouped(static_cast<std::uint64_t>(further)).GetString(),
                    CsRefusalTexts::Grouped(
                        static_cast<std::uint64_t>(CsXmlSchemaValidationException::MAX_COUNTED_PER_VALIDATION))
                        .GetString());
    }
    else
    {
        text.Format(Text(FurtherErrors).GetString(),
                    CsRefusalTexts::Grouped(static_cast<std::uint64_t>(further)).GetString());
    }
    return text;
}

CString CsSchemaErrorTexts::Summary(const CsList<CsXmlSchemaValidationException>& errors, const CsISDOCVersion& version,
                                    int further, bool stopped)
{
    if (errors.GetCount() == 0)
    {
        return CString();
    }
    CString summary;
    // The total is the listed errors plus those beyond the list: 20 listed and 5 further give 25.
    // A negative further counts as zero, in agreement with Further, which returns no text for it.
    summary.Format(
        Text(SummaryText).GetString(), version.ToString().GetString(),
        CsRefusalTexts::Grouped(static_cast<std::uint64_t>(errors.GetCount() + std::max(further, 0))).GetString());
    const CsXmlSchemaValidationException& first = errors.GetAt(0);
    CString line;
    // A line number of zero or below is taken as no known position, and the sentence without a
    // line is used.
    if (first.GetLineNumber() > 0)
    {
        line.Format(Text(FirstOnLine).GetString(), first.GetLineNumber(), Describe(first).GetString());
    }
    else
    {
        line.Format(Text(First).GetString(), Describe(first).GetString());
    }
    const CString more = Further(further, stopped);
    // The second line break is added only together with a text, so a summary with nothing further
    // does not end in an empty line.
    return summary + "\n" + line + (more.IsEmpty() ? CString() : "\n" + more);
}
