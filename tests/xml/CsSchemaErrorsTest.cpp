// SPDX-License-Identifier: MIT
// What a schema validation found, as the records of the XML layer carry it for a caller's own words: the problem
// taken from the validator's code, the element and attribute it concerns, the refused value and the elements the
// schema expected.
#include "IsdocSamples.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlSchemaValidationException.h"
#include "xml/XmlExceptionCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Record = CsXmlSchemaValidationException;

// The children form a sequence, so their order counts. ID and IssueDate are required, while Kind,
// Lines and Amount may be left out, which lets each case below add only the part it breaks. With
// elementFormDefault set to qualified, the children too must be in urn:t.
const char* const kSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    targetNamespace="urn:t" xmlns="urn:t" elementFormDefault="qualified">
  <xs:element name="Invoice">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="ID" type="xs:string"/>
        <xs:element name="IssueDate" type="xs:date"/>
        <xs:element name="Kind" minOccurs="0">
          <xs:simpleType>
            <xs:restriction base="xs:string">
              <xs:enumeration value="1"/>
              <xs:enumeration value="2"/>
            </xs:restriction>
          </xs:simpleType>
        </xs:element>
        <xs:element name="Lines" minOccurs="0">
          <xs:complexType>
            <xs:sequence>
              <xs:element name="Line" type="xs:string"/>
            </xs:sequence>
          </xs:complexType>
        </xs:element>
        <xs:element name="Amount" minOccurs="0">
          <xs:complexType>
            <xs:simpleContent>
              <xs:extension base="xs:decimal">
                <xs:attribute name="unit" type="xs:string" use="required"/>
                <xs:attribute name="exact" type="xs:boolean"/>
              </xs:extension>
            </xs:simpleContent>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>)";

// The default namespace on the root also covers unprefixed children, so a body can write plain
// <ID>. It does not reach attributes: foo='1' has no namespace, and q:foo needs its own
// declaration. The body goes in unescaped and so has to be well-formed content.
std::string Invoice(const std::string& body)
{
    return "<Invoice xmlns=\"urn:t\">" + body + "</Invoice>";
}

// Copying into standard strings lets a whole list be compared in one expectation, order and length
// included, and printed when it differs. An empty list gives an empty vector.
std::vector<std::string> Names(const CsList<CString>& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        names.emplace_back(list.GetAt(i).GetString());
    }
    return names;
}

// Runs load, schema and validation in that order and hands back the records of the last
// validation. The checks inside are EXPECTs, which do not end the helper, so a failed step still
// reaches the caller's own assertions.
CsList<Record> Validate(const std::string& xml, const std::string& schema)
{
    CsXmlDocPtr doc;
    EXPECT_EQ(1, doc->Load(CString(xml.c_str()), 1));
    doc->AddXsdSchema(CString(schema.c_str()));
    // Zero is demanded here, so the helper suits only input that must fail, be it through the
    // document or through the schema. A document that passes its schema would fail the test at
    // this line.
    EXPECT_EQ(0, doc->Validate());
    return doc->GetLastValidationExceptions();
}
} // namespace

TEST(CsSchemaErrorsTest, EachRecordSaysWhatTheValidatorFound)
{
    // Each row breaks one rule of kSchema and lists every field its first record must hold. An
    // empty string or list is a demand as well: the field has to be empty, not merely ignored.
    const struct
    {
        const char* name;
        std::string xml;
        int problem;
        // For a missing child this is the parent left incomplete, not the child: a body of only
        // <ID>1</ID> is reported on Invoice, with IssueDate among the expected names.
        const char* element;
        // The local name alone: q:foo is to come out as foo, the same as the attribute without a
        // prefix.
        const char* attribute;
        // Filled only where the value itself was refused, as with 9 for Kind. For foo='1' it stays
        // empty, because there the attribute is what is not allowed, whatever it holds.
        const char* value;
        // The elements that could have stood at the point of failure. After Amount, the last of
        // the sequence, nothing more may follow, so a Kind placed there comes with an empty list.
        std::vector<std::string> expected;
    } cases[] = {
        {"an element not allowed at its place",
         Invoice("<ID>1</ID><Bogus/><IssueDate>2024-01-01</IssueDate>"),
         Record::spElementNotExpected,
         "Bogus",
         "",
         "",
         {"IssueDate"}},
        {"an element after the last one allowed",
         Invoice("<ID>1</ID><IssueDate>2024-01-01</IssueDate><Amount unit='Kč'>1</Amount><Kind>1</Kind>"),
         Record::spElementNotExpected,
         "Kind",
         "",
         "",
         {}},
        {"a child missing at the end", Invoice("<ID>1</ID>"), Record::spChildMissing, "Invoice", "", "", {"IssueDate"}},
        {"a child missing inside",
         Invoice("<ID>1</ID><IssueDate>2024-01-01</IssueDate><Lines/>"),
         Record::spChildMissing,
         "Lines",
         "",
         "",
         {"Line"}},
        {"a value not of its type",
         Invoice("<ID>1</ID><IssueDate>zítra</IssueDate>"),
         Record::spValueInvalid,
         "IssueDate",
         "",
         "zítra",
         {}},
        {"a value none of those listed",
         Invoice("<ID>1</ID><IssueDate>2024-01-01</IssueDate><Kind>9</Kind>"),
         Record::spValueNotListed,
         "Kind",
         "",
         "9",
         {}},
        {"an attribute's value not of its type",
         Invoice("<ID>1</ID><IssueDate>2024-01-01</IssueDate><Amount unit='Kč' exact='snad'>1</Amount>"),
         Record::spValueInvalid,
         "Amount",
         "exact",
         "snad",
         {}},
        {"an attribute not allowed",
         Invoice("<ID foo='1'>1</ID><IssueDate>2024-01-01</IssueDate>"),
         Record::spAttributeNotAllowed,
         "ID",
         "foo",
         "",
         {}},
        {"an attribute of another namespace not allowed",
         Invoice("<ID xmlns:q='urn:q' q:foo='1'>1</ID><IssueDate>2024-01-01</IssueDate>"),
         Record::spAttributeNotAllowed,
         "ID",
         "foo",
         "",
         {}},
        {"a required attribute missing",
         Invoice("<ID>1</ID><IssueDate>2024-01-01</IssueDate><Amount>1</Amount>"),
         Record::spAttributeMissing,
         "Amount",
         "unit",
         "",
         {}},
        {"text where only elements may be",
         Invoice("text<ID>1</ID><IssueDate>2024-01-01</IssueDate>"),
         Record::spContentNotAllowed,
         "Invoice",
         "",
         "",
         {}},
        {"elements where only text may be",
         Invoice("<ID><x/></ID><IssueDate>2024-01-01</IssueDate>"),
         Record::spContentNotAllowed,
         "ID",
         "",
         "",
         {}},
        {"a root of another namespace", "<Invoice xmlns=\"urn:x\"/>", Record::spRootNotDeclared, "Invoice", "", "", {}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const CsList<Record> records = Validate(test.xml, kSchema);
        // One mistake may yield more than one record, so the count is only a lower bound and the
        // first record is the one examined. The ASSERT ends the whole test on an empty list,
        // before GetAt(0) is reached.
        ASSERT_GE(records.GetCount(), 1);
        const Record& first = records.GetAt(0);
        EXPECT_EQ(XmlExceptionCodes::SCHEMA_VALIDATION_FAILED, first.m_iErrorCode);
        // On a mismatch the record's own message is printed, which shows what the validator
        // reported behind the unexpected problem code.
        EXPECT_EQ(test.problem, first.m_iSchemaProblem) << first.GetMessage().GetString();
        EXPECT_STREQ(test.element, first.m_strSchemaElement.GetString());
        EXPECT_STREQ(test.attribute, first.m_strSchemaAttribute.GetString());
        EXPECT_STREQ(test.value, first.m_strSchemaValue.GetString());
        EXPECT_EQ(test.expected, Names(first.m_lstSchemaExpected));
        EXPECT_GT(first.GetLineNumber(), 0);
        // A copy carries it all.
        const Record copy(first);
        EXPECT_EQ(first.m_iSchemaProblem, copy.m_iSchemaProblem);
        EXPECT_EQ(Names(first.m_lstSchemaExpected), Names(copy.m_lstSchemaExpected));
    }
}

// The standard's own schema names what it expected in its order, each without its namespace.
TEST(CsSchemaErrorsTest, TheStandardsSchemaNamesTheElementsItExpected)
{
    std::string xml = IsdocSamples::ReadFile(IsdocSamples::SharedPath("samples/isdoc2ubl_example1.isdoc"));
    const std::size_t at = xml.find("<IssueDate>");
    // The insertion below needs a real position: std::string::insert throws when given npos.
    ASSERT_NE(std::string::npos, at);
    // The stray element goes directly before the first IssueDate, so the validator meets it where
    // IssueDate was still to come.
    xml.insert(at, "<Bogus>x</Bogus>");
    const CsList<Record> records =
        Validate(xml, IsdocSamples::ReadFile(IsdocSamples::SharedPath("schemas/6.0.1/isdoc-invoice-6.0.1.xsd")));
    ASSERT_GE(records.GetCount(), 1);
    EXPECT_EQ(Record::spElementNotExpected, records.GetAt(0).m_iSchemaProblem);
    EXPECT_STREQ("Bogus", records.GetAt(0).m_strSchemaElement.GetString());
    const std::vector<std::string> expected = Names(records.GetAt(0).m_lstSchemaExpected);
    // Calling back() on an empty vector is undefined, hence an ASSERT rather than an EXPECT.
    ASSERT_FALSE(expected.empty());
    // Only the last name is pinned, which leaves room for other elements the schema may accept
    // ahead of IssueDate.
    EXPECT_EQ("IssueDate", expected.back());
    for (const std::string& name : expected)
    {
        // A name qualified in the form {urn:t}ID carries its namespace in braces, so either brace
        // would show that the namespace was left on.
        EXPECT_EQ(std::string::npos, name.find_first_of("{}")) << name;
    }
}

// A schema that does not parse is a record of its own, never taken for a document without errors.
TEST(CsSchemaErrorsTest, ASchemaThatCannotBeUsedSaysSo)
{
    // The schema text is well-formed XML, but its root lies in a namespace other than that of XML
    // Schema, so it fails as a schema and not as XML.
    const CsList<Record> records = Validate(Invoice("<ID>1</ID>"), "<xs:schema xmlns:xs='urn:not-a-schema'/>");
    // Exactly one record: the invoice also lacks its IssueDate, yet nothing about the document may
    // be reported when there was no schema to judge it by.
    ASSERT_EQ(1, records.GetCount());
    EXPECT_EQ(XmlExceptionCodes::XSD_SCHEMA_NOT_PARSED, records.GetAt(0).m_iErrorCode);
    EXPECT_EQ(Record::spSchemaUnusable, records.GetAt(0).m_iSchemaProblem);
}
