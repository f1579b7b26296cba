// SPDX-License-Identifier: MIT
// What the parser found in a document that is not well-formed, as the records of the XML layer carry it for a
// caller's own words: the problem taken from libxml2's code, the element, attribute or entity it concerns and the
// line of the element's start tag; the record's message is the layer's English and quotes nothing of the document.
#include "IsdocSamples.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlSchemaValidationException.h"
#include "xml/XmlExceptionCodes.h"

#include <gtest/gtest.h>

#include <string>

using IsdocSamples::LoadBytes;
using IsdocSamples::ScratchFolder;

namespace
{
using Record = CsXmlSchemaValidationException;
} // namespace

TEST(CsParseErrorsTest, TheParsersFindingIsDataAndItsMessageQuotesNothing)
{
    ScratchFolder scratch;
    const struct
    {
        const char* name;
        std::string text;
        int problem;
        int line;
        const char* element;
        int elementLine;
        const char* other;
    } cases[] = {
        {"cut short inside an element", "<Invoice>\n<Line>\n<Note>Zbo", Record::ppEndsInElement, 3, "Note", 3, ""},
        {"end tag of another element", "<Invoice>\n<Line>\n</Lines>\n</Invoice>", Record::ppEndTagMismatch, 3, "Line",
         2, "Lines"},
        // libxml2 calls an end tag without a name "unparsable", which no name of the document is told from.
        {"end tag without a name", "<Invoice>\n<Line></>", Record::ppEndTagMismatch, 2, "Line", 2, ""},
        {"cut short in a start tag", "<Invoice>\n<LineExtensio", Record::ppTagNotClosed, 2, "LineExtensio", 2, ""},
        {"end tag without its '>'", "<Invoice>\n<ID>1</ID\n</Invoice>", Record::ppTagNotClosed, 3, "", -1, ""},
        // The parser names the tag's element only when it gives the tag up, after the attribute's error.
        {"attribute value without quotes", "<Invoice>\n<Note lang=cs>x</Note>\n</Invoice>",
         Record::ppAttributeNotQuoted, 2, "Note", 2, ""},
        {"attributes run together", "<Invoice>\n<Note a=\"1\"b=\"2\"/>\n</Invoice>", Record::ppAttributesMalformed, 2,
         "Note", 2, ""},
        {"'<' in an attribute value", "<Invoice>\n<Note a=\"1<2\"/></Invoice>", Record::ppLessThanInAttribute, 2,
         "Note", 2, ""},
        {"attribute without a value", "<Invoice>\n<Note hidden/></Invoice>", Record::ppAttributeWithoutValue, 2, "", -1,
         "hidden"},
        {"attribute twice", "<Invoice cislo=\"1\" cislo=\"2\"/>", Record::ppAttributeRepeated, 1, "", -1, "cislo"},
        {"prefixed attribute twice", "<Invoice xmlns:p=\"urn:x\" p:cislo=\"1\" p:cislo=\"2\"/>",
         Record::ppAttributeRepeated, 1, "", -1, "p:cislo"},
        // Namespaces in XML: no tag has two attributes of one namespace and local name, whatever their prefixes.
        {"attribute under two prefixes of one namespace",
         "<Invoice xmlns:p=\"urn:x\" xmlns:q=\"urn:x\"\n p:cislo=\"1\" q:cislo=\"2\">\n</Invoice>",
         Record::ppAttributeRepeatedInNamespace, 2, "", -1, "cislo"},
        {"unescaped '<' in text", "<Invoice><Note>1 < 2</Note></Invoice>", Record::ppInvalidElementName, 1, "", -1, ""},
        {"unescaped '&' before a space", "<Invoice><Name>Novák & syn</Name></Invoice>", Record::ppUnescapedAmpersand, 1,
         "", -1, ""},
        {"unescaped '&' before a name", "<Invoice><Name>AT&T</Name></Invoice>", Record::ppUnescapedAmpersand, 1, "", -1,
         ""},
        {"entity of HTML", "<Invoice><Name>a&nbsp;b</Name></Invoice>", Record::ppUndefinedEntity, 1, "", -1, "nbsp"},
        {"windows-1250 declared as UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice>\n<Note>P\xF8\xEDli\x9A</Note></Invoice>",
         Record::ppNotUtf8, 3, "", -1, ""},
        {"control character", "<Invoice>\x01</Invoice>", Record::ppInvalidCharacter, 1, "", -1, ""},
        {"reference to a control character", "<Invoice>&#1;</Invoice>", Record::ppInvalidCharacterReference, 1, "", -1,
         ""},
        {"a second root", "<Invoice/>\n<Invoice/>", Record::ppContentAfterRoot, 2, "", -1, ""},
        {"declaration after a blank line", "\n<?xml version=\"1.0\"?>\n<Invoice/>", Record::ppDeclarationNotFirst, 2,
         "", -1, ""},
        {"declaration without its version", "<?xml encoding=\"UTF-8\"?>\n<Invoice/>", Record::ppDeclarationMalformed, 1,
         "", -1, ""},
        {"comment without its end", "<Invoice><!-- Poznámka </Invoice>", Record::ppCommentNotClosed, 1, "", -1, ""},
        {"CDATA section without its end", "<Invoice><![CDATA[Poznámka</Invoice>", Record::ppCDataNotClosed, 1, "", -1,
         ""},
        // A prefix not declared, an xml:id that is no name or one given twice let the parser go on: the fatal error
        // that ended the parse is the one kept.
        {"a fault the parser goes past, then a fatal one", "<Invoice><p:Note/>\n<Line>\n</Invoice>",
         Record::ppEndTagMismatch, 3, "Line", 2, "Invoice"},
        {"an xml:id that is no name, then a cut", "<Invoice xml:id=\"1\">\n<Line>\n<Note>Zbo", Record::ppEndsInElement,
         3, "Note", 3, ""},
        {"an xml:id given twice, then a cut", "<Invoice xml:id=\"a\">\n<Line xml:id=\"a\">\n<Note>Zbo",
         Record::ppEndsInElement, 3, "Note", 3, ""},
        // A start tag the parser looks ahead in for its ">" past 10,000,000 bytes: libxml2's internal error.
        {"an element name of 11 MB", "<Invoice>\n<" + std::string(11 * 1024 * 1024, 'a') + "/></Invoice>",
         Record::ppStartTagTooLong, 2, "", -1, ""},
        {"11 MB of white space in a start tag",
         "<Invoice>\n<Note" + std::string(11 * 1024 * 1024, ' ') + "a=\"1\"/></Invoice>", Record::ppStartTagTooLong, 2,
         "", -1, ""},
        // An attribute value the parser reads past 10,000,000 bytes: libxml2 gives the code of a missing quote.
        {"an attribute value of 11 MB", "<Invoice>\n<Note a=\"" + std::string(11 * 1024 * 1024, 'a') + "\"/></Invoice>",
         Record::ppAttributeValueTooLong, 2, "", -1, ""},
        {"an attribute value of 11 MB with references",
         "<Invoice>\n<Note a=\"&amp;" + std::string(11 * 1024 * 1024, 'a') + "&#38;\"/></Invoice>",
         Record::ppAttributeValueTooLong, 2, "", -1, ""},
        // Something without a sentence of its own: no problem named, the position kept.
        {"']]>' in text", "<Invoice>]]></Invoice>", Record::ppNone, 1, "", -1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsXmlDocPtr doc;
        ASSERT_EQ(0, LoadBytes(doc, c.text, true, scratch));
        const CsList<Record> errors = doc->GetLastValidationExceptions();
        ASSERT_EQ(1, errors.GetCount());
        const Record& record = errors[0];
        EXPECT_EQ(XmlExceptionCodes::XML_FILE_PARSE_FAILED, record.m_iErrorCode);
        EXPECT_EQ(Record::lrNotWellFormed, record.m_iReason);
        EXPECT_EQ(c.problem, record.m_iParseProblem) << record.GetMessage().GetString();
        EXPECT_NE(0, record.m_iParserCode);
        EXPECT_EQ(c.line, record.GetLineNumber());
        EXPECT_GT(record.GetColumnNumber(), 0);
        EXPECT_STREQ(c.element, record.m_strParseElement.GetString());
        EXPECT_EQ(c.elementLine, record.m_iParseElementLine);
        EXPECT_STREQ(c.other, record.m_strParseName.GetString());
        // Our English, with libxml2's code for whoever reads it: no name, text or byte of the document.
        const std::string message = record.GetMessage().GetString();
        EXPECT_EQ(0u, message.find("The document is not well-formed XML: ")) << message;
        for (const char* quoted : {"Invoice", "Line", "Note", "Name", "nbsp", "cislo", "hidden", "Pozn", "0x", "Bytes"})
        {
            EXPECT_EQ(std::string::npos, message.find(quoted)) << message;
        }
    }
}

// Attributes of one local name are one attribute only in one namespace: under two namespaces, or one of them in none
// (the default namespace does not reach attributes), the document loads.
TEST(CsParseErrorsTest, AttributesOfOneLocalNameInOtherNamespacesLoad)
{
    for (const char* text : {"<Invoice xmlns:p=\"urn:x\" xmlns:q=\"urn:y\" p:cislo=\"1\" q:cislo=\"2\"/>",
                             "<Invoice xmlns=\"urn:x\" xmlns:p=\"urn:x\" cislo=\"1\" p:cislo=\"2\"/>"})
    {
        SCOPED_TRACE(text);
        CsXmlDocPtr doc;
        EXPECT_EQ(1, doc->Load(CString(text), 1));
    }
}
