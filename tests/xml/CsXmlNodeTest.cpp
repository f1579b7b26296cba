// SPDX-License-Identifier: MIT
#include "xml/CsXmlNode.h"

#include "IsdocSamples.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlElement.h"
#include "xml/CsXmlNodeTypes.h"
#include "xml/IXmlComplexBase.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <thread>

namespace
{
// Kept as a bare literal, so the caller must start the concatenation with a CString; two char
// pointers cannot be added.
constexpr const char* NS6 = "http://isdoc.cz/namespace/2013";

// Parses XML held in a string and sets the selection namespaces, written as blank-separated
// xmlns:prefix=uri entries. With the default empty string, paths in these tests have to use
// unprefixed names or wildcards.
CsXmlDocPtr LoadText(const std::string& xml, const char* namespaces = "")
{
    // A default-constructed document pointer already refers to a usable document, unlike
    // CsXmlNodePtr(), which these tests use as the empty handle.
    CsXmlDocPtr doc;
    // The second argument 1 makes Load take the string as the markup itself. EXPECT is needed here
    // because gtest's ASSERT macros return without a value and do not compile in a function that
    // returns one; after a failed load the test therefore runs on.
    EXPECT_EQ(1, doc->Load(CString(xml.c_str()), 1));
    doc->SetSelectionNamespace(namespaces);
    return doc;
}

// A second node object over the same libxml2 node, as the public copy constructor makes one.
CsXmlNodePtr SecondObject(const CsXmlNodePtr& node)
{
    // The downcast is unchecked, so the handle passed in must hold a CsXmlElement; callers pass
    // handles of selected elements. The returned handle owns the new object, while both objects
    // refer to one libxml2 node.
    return CsXmlNodePtr(new CsXmlElement(*static_cast<CsXmlElement*>(node.Ptr())));
}

// ds:Note shares its local name with the two inv:Note elements, so a lookup that ignores the
// namespace would count three instead of two. The line ends add whitespace text between the
// children, which "*" must not pick up.
const char* kInvoice = "<inv:Invoice xmlns:inv='urn:inv' xmlns:ds='urn:ds' id='i1'>\n"
                       "<inv:Note lang='cs'>first</inv:Note>\n"
                       "<inv:Note lang='en'>second</inv:Note>\n"
                       "<inv:Other/><ds:Note/>\n"
                       "</inv:Invoice>";
} // namespace

TEST(CsXmlNodeTest, SelectsRelativeToTheNodeAndToTheRootForTheDocument)
{
    CsXmlDocPtr doc = LoadText(kInvoice, "xmlns:inv=urn:inv xmlns:ds=urn:ds");
    CsXmlNodePtr root = doc->GetDocumentRootElement();
    EXPECT_EQ(2, root->SelectNodes("inv:Note").GetCount());
    // The same relative path works on the document because it is resolved from the root element.
    // Resolved from the document node it would find nothing, as inv:Note is not a top-level
    // element.
    EXPECT_EQ(2, doc->SelectNodes("inv:Note").GetCount());
    CsXmlNodePtr note = doc->SelectNode("inv:Note");
    // A leading "//" leaves the context node: starting at a Note, the search still reaches the
    // enclosing Invoice.
    EXPECT_EQ(root->GetNodePath(), note->SelectNode("//inv:Invoice")->GetNodePath());
    EXPECT_EQ(CString("first"), root->GetText("inv:Note[1]").m_Value);

    CsXmlNodeList attributes = doc->SelectNodes("inv:Note/@lang");
    ASSERT_EQ(2, attributes.GetCount());
    EXPECT_EQ(CsXmlNodeTypes::ATTRIBUTE, attributes.GetNode(0)->GetNodeType());
    EXPECT_EQ(CString("en"), attributes.GetNode(1)->GetText().m_Value);
    CsXmlNodeList all = root->SelectNodes("*");
    // Four elements: two inv:Note, inv:Other and ds:Note. The whitespace text between them is not
    // counted.
    ASSERT_EQ(4, all.GetCount());
    for (const CsXmlNodePtr& node : all)
    {
        EXPECT_EQ(CsXmlNodeTypes::ELEMENT, node->GetNodeType());
    }

    // Different reasons for an empty result: an unregistered prefix, a syntax error, an expression
    // yielding a number, text nodes, the document node and an empty path. None is reported as an
    // error; the list is empty and the single selection is null.
    for (const char* nothing : {"x:Note", "inv:Note[", "count(inv:Note)", "inv:Note/text()", "/", ""})
    {
        SCOPED_TRACE(nothing);
        EXPECT_EQ(0, doc->SelectNodes(nothing).GetCount());
        EXPECT_EQ(nullptr, doc->SelectNode(nothing).Ptr());
    }
    CsXmlNodePtr uninitialised(new CsXmlElement(CString("x")));
    EXPECT_EQ(nullptr, uninitialised->SelectNode("*").Ptr());
    EXPECT_EQ(0, uninitialised->SelectNodes("/*").GetCount());
}

TEST(CsXmlNodeTest, NamesNamespacesAndLines)
{
    CsXmlDocPtr doc = LoadText("<r xmlns='urn:d' xmlns:p='urn:p'>\n<p:a/>\n<b xmlns=''/>\n<c/></r>", "xmlns:p=urn:p");
    CsXmlNodePtr prefixed = doc->SelectNode("p:a");
    // An unprefixed name in a path means no namespace, so this finds b because xmlns='' cancels
    // the default urn:d. The sibling c stays in urn:d and would not be found this way.
    CsXmlNodePtr noNamespace = doc->SelectNode("b");
    CsXmlNodePtr root = doc->GetDocumentRootElement();
    const struct
    {
        const char* name;
        // Plain pointers that own nothing: the handles declared above must live until the loop is
        // done.
        CsXmlNode* node;
        const char* local;
        const char* full;
        // The declaration that puts the node in its namespace: xmlns:p=urn:p with a prefix,
        // xmlns=urn:d for a default namespace, and xmlns= with nothing after it for none.
        const char* ns;
        long line;
    } cases[] = {
        {"default namespace", root.Ptr(), "r", "r", "xmlns=urn:d", 1},
        {"prefixed", prefixed.Ptr(), "a", "p:a", "xmlns:p=urn:p", 2},
        {"no namespace", noNamespace.Ptr(), "b", "b", "xmlns=", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(nullptr, c.node);
        EXPECT_EQ(CString(c.local), c.node->GetNodeName());
        EXPECT_EQ(CString(c.full), c.node->GetFullNodeName());
        EXPECT_EQ(CString(c.ns), c.node->GetCurrentNS());
        EXPECT_EQ(c.line, c.node->GetNodeLineInSrcFile());
    }
    CsXmlNodePtr uninitialised(new CsXmlElement(CString("x")));
    EXPECT_EQ(CString(), uninitialised->GetNodePath());
    EXPECT_EQ(CString(), uninitialised->GetCurrentNS());
    // -1 marks an unknown line, which cannot be confused with a real one since lines count from 1.
    EXPECT_EQ(-1, uninitialised->GetNodeLineInSrcFile());
    EXPECT_EQ(0, uninitialised->GetChildNodeCount());
}

TEST(CsXmlNodeTest, NodePathsNameTheRightSibling)
{
    CsXmlDocPtr doc = LoadText(kInvoice, "xmlns:inv=urn:inv xmlns:ds=urn:ds");
    const struct
    {
        const char* select;
        // A step gets an index when a sibling has the same name in the same namespace, counted
        // from 1. So the first Note is written Note[1] too, while Other, ds:Note and the root stay
        // without an index.
        const char* path;
    } cases[] = {
        {"/inv:Invoice", "//inv:Invoice"},
        {"/inv:Invoice/@id", "//inv:Invoice/@id"},
        {"inv:Note[1]", "//inv:Invoice/inv:Note[1]"},
        {"inv:Note[2]", "//inv:Invoice/inv:Note[2]"},
        {"inv:Note[2]/@lang", "//inv:Invoice/inv:Note[2]/@lang"},
        // Same local name in another namespace: not a sibling of the same name.
        {"ds:Note", "//inv:Invoice/ds:Note"},
        {"inv:Other", "//inv:Invoice/inv:Other"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.select);
        CsXmlNodePtr node = doc->SelectNode(c.select);
        ASSERT_NE(nullptr, node.Ptr());
        EXPECT_EQ(CString(c.path), node->GetNodePath());
        // Round trip: the path must be valid input for SelectNode under the same selection
        // namespaces. Comparing the text as well catches a path that leads to the wrong sibling.
        CsXmlNodePtr again = doc->SelectNode(node->GetNodePath());
        ASSERT_NE(nullptr, again.Ptr());
        EXPECT_EQ(node->GetNodePath(), again->GetNodePath());
        EXPECT_EQ(node->GetText().m_Value, again->GetText().m_Value);
    }
    // Default namespaces have no prefix to register: their steps name the namespace.
    CsXmlDocPtr plain = LoadText("<r xmlns='urn:d'><n/><n a='1'/></r>");
    // No selection namespaces are set on this document, so the element is reached by wildcards and
    // position instead of by name.
    CsXmlNodePtr second = plain->SelectNode("/*/*[2]");
    ASSERT_NE(nullptr, second.Ptr());
    const CString path = second->GetNodePath();
    EXPECT_EQ(CString("//*[local-name()='r' and namespace-uri()='urn:d']/*[local-name()='n' and "
                      "namespace-uri()='urn:d'][2]"),
              path);
    // The generated path can be extended like a handwritten one: adding /@a reads the attribute of
    // the second n, which the first n lacks.
    EXPECT_EQ(CString("1"), plain->GetText(path + "/@a").m_Value);

    // A free element's path starts at the top of its own tree.
    CsXmlNodePtr free = doc->CreateFreeElement("inv:Note");
    // No leading "//" here: the element is not attached to the document, so its path is not one
    // that could be searched from there.
    EXPECT_EQ(CString("inv:Note"), free->GetNodePath());
}

TEST(CsXmlNodeTest, PathOfEveryInvoiceLineOfARealSampleSelectsItAgainInACopy)
{
    CsXmlDocPtr doc(
        new CsXmlDoc(CString(IsdocSamples::SharedPath("samples/isdoc-pdf_ABRAGx_ISDOC_FV-1-2021.isdoc").c_str())));
    ASSERT_EQ(1, doc->Load());
    doc->SetSelectionNamespace(CString("xmlns:inv=") + NS6);
    // No namespaces are set on the copy, yet inv:ID is read through it below, so Copy has to carry
    // the selection namespaces along with the nodes.
    CsXmlDocPtr copy = doc->Copy(1);
    CsXmlNodeList lines = doc->SelectNodes("//inv:InvoiceLine");
    ASSERT_EQ(13, lines.GetCount());
    for (const CsXmlNodePtr& line : lines)
    {
        const CString path = line->GetNodePath();
        // ASSERT guards the dereference that follows; the path is added to the message to show
        // which of the 13 lines failed.
        CsXmlNodePtr again = copy->SelectNode(path);
        ASSERT_NE(nullptr, again.Ptr()) << path.GetString();
        EXPECT_EQ(line->GetText("inv:ID").m_Value, again->GetText("inv:ID").m_Value) << path.GetString();
    }
}

namespace
{
// What one getter gives for one node.
struct Reading
{
    // 0 for a value that was read and 2 for content that cannot be converted. 3 means nothing was
    // found, but the getters differ at the edges: text gives 3 for empty and nil elements too, and
    // a missing boolean gives 0.
    int status;
    // Separate from the status: unreadable text such as "abc" gives status 2 with the flag at 0,
    // an empty number gives status 2 with the flag at 1, and a nil number gives status 0 with the
    // flag at 1.
    int isNull;
    // The value as text, so that getters of different result types fit one table and one
    // comparison.
    std::string value;
};

// One element for each case. 2147483648 is one more than the largest 32-bit int. In split, the
// digits 1, 2 and 3 are parted by a comment, an instruction and a CDATA section, and must still
// read as 123.
const char* kValues = "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
                      "<dec>1234.50</dec><neg>-0.00</neg><grouped>1,234</grouped><text>abc</text>"
                      "<half>12.5</half><half2>13.5</half2><big>2147483648</big><spaced> 42 </spaced>"
                      "<date>2024-03-15</date><datetime>2024-03-15T10:20:30</datetime>"
                      "<true>True</true><one>1</one><yes>yes</yes><oneblank> 1</oneblank>"
                      "<nil xsi:nil='true'/><nil1 xsi:nil='1'/><nilUpper xsi:nil='TRUE'/><empty/>"
                      "<complex><x>1</x></complex><cdata><![CDATA[c]]></cdata><comment>7<!--c--></comment>"
                      "<split>1<!--x-->2<?pi?><![CDATA[3]]></split><commentOnly><!--7--></commentOnly>"
                      "<emptyCdata><![CDATA[]]></emptyCdata></r>";

std::string DecimalText(const Decimal& value)
{
    // The fixed locale 1033 writes a decimal point whatever the process locale is, so 1234.50
    // comes out as 1234.5. An invalid decimal becomes an empty string, which keeps it apart from a
    // real 0.
    return value.IsValid() ? std::string(value.ToString(1033).GetString()) : "";
}

std::string DateText(const COleDateTime& value)
{
    // An invalid date becomes an empty string. A null result still holds a valid default date,
    // which is why nil and missing rows expect 1899-12-30 00:00:00.
    return value.GetStatus() == COleDateTime::valid ? std::string(value.Format("%Y-%m-%d %H:%M:%S").GetString()) : "";
}
} // namespace

TEST(CsXmlNodeTest, TypedReadingReportsStatusAndNullFlagForEveryCase)
{
    CsXmlDocPtr doc = LoadText(kValues);
    // The getter lambdas hold the document by reference, so they may be called only while doc is
    // in scope.
    auto decimal = [&](const char* xpath)
    {
        auto r = doc->GetDecimal(xpath);
        return Reading{r.m_iStatus, r.m_bNull, DecimalText(r.m_Value)};
    };
    auto integer = [&](const char* xpath)
    {
        auto r = doc->GetInt(xpath);
        return Reading{r.m_iStatus, r.m_bNull, std::to_string(r.m_Value)};
    };
    auto real = [&](const char* xpath)
    {
        auto r = doc->GetDouble(xpath);
        // std::to_string follows the process locale, which this test sets to Czech.
        CString value;
        // %f writes six decimals, hence 1234.500000 in the table.
        value.Format("%f", r.m_Value);
        return Reading{r.m_iStatus, r.m_bNull, value.GetString()};
    };
    auto boolean = [&](const char* xpath)
    {
        auto r = doc->GetBool(xpath);
        return Reading{r.m_iStatus, r.m_bNull, std::to_string(r.m_Value)};
    };
    auto text = [&](const char* xpath)
    {
        auto r = doc->GetText(xpath);
        return Reading{r.m_iStatus, r.m_bNull, r.m_Value.GetString()};
    };
    auto date = [&](const char* xpath)
    {
        auto r = doc->GetDateTime(xpath);
        return Reading{r.m_iStatus, r.m_bNull, DateText(r.m_Value)};
    };
    using Getter = std::function<Reading(const char*)>;
    const struct
    {
        const char* name;
        // Each lambda has a type of its own; std::function gives them one common type, so they can
        // share a column.
        Getter get;
        const char* xpath;
        Reading expected;
    } cases[] = {
        {"decimal read", decimal, "/r/dec", {0, 0, "1234.5"}},
        {"decimal negative zero", decimal, "/r/neg", {0, 0, "0"}},
        {"decimal US grouping", decimal, "/r/grouped", {0, 0, "1234"}},
        {"decimal unusable", decimal, "/r/text", {2, 0, ""}},
        {"decimal nil", decimal, "/r/nil", {0, 1, ""}},
        {"decimal empty", decimal, "/r/empty", {2, 1, "0"}},
        {"decimal complex", decimal, "/r/complex", {2, 1, "0"}},
        {"decimal missing", decimal, "/r/missing", {3, 1, "0"}},
        {"int read", integer, "/r/spaced", {0, 0, "42"}},
        {"int US grouping", integer, "/r/grouped", {0, 0, "1234"}},
        {"int rounds half to even", integer, "/r/half", {0, 0, "12"}},
        {"int rounds half to even up", integer, "/r/half2", {0, 0, "14"}},
        {"int overflow", integer, "/r/big", {2, 0, "0"}},
        {"int unusable", integer, "/r/text", {2, 0, "0"}},
        {"int nil", integer, "/r/nil", {0, 1, "0"}},
        {"int empty", integer, "/r/empty", {2, 1, "0"}},
        {"int before a comment", integer, "/r/comment", {0, 0, "7"}},
        {"int split by a comment, an instruction and a CDATA section", integer, "/r/split", {0, 0, "123"}},
        {"int of a comment alone", integer, "/r/commentOnly", {2, 1, "0"}},
        {"int missing", integer, "/r/missing", {3, 1, "0"}},
        {"double read", real, "/r/dec", {0, 0, "1234.500000"}},
        {"double unusable", real, "/r/text", {2, 0, "0.000000"}},
        {"double nil", real, "/r/nil", {0, 1, "0.000000"}},
        {"double missing", real, "/r/missing", {3, 1, "0.000000"}},
        {"bool true any case", boolean, "/r/true", {0, 0, "1"}},
        {"bool one", boolean, "/r/one", {0, 0, "1"}},
        {"bool yes is false", boolean, "/r/yes", {0, 0, "0"}},
        {"bool blank before one is one", boolean, "/r/oneblank", {0, 0, "1"}},
        {"bool nil", boolean, "/r/nil", {0, 1, "0"}},
        {"bool missing", boolean, "/r/missing", {0, 1, "0"}},
        {"text read", text, "/r/spaced", {0, 0, " 42 "}},
        {"text nil", text, "/r/nil", {3, 1, ""}},
        {"text empty", text, "/r/empty", {3, 1, ""}},
        {"text of a CDATA section", text, "/r/cdata", {0, 0, "c"}},
        {"text of an empty CDATA section", text, "/r/emptyCdata", {3, 1, ""}},
        {"text missing", text, "/r/missing", {3, 1, ""}},
        {"date only", date, "/r/date", {0, 0, "2024-03-15 00:00:00"}},
        {"date and time", date, "/r/datetime", {0, 0, "2024-03-15 10:20:30"}},
        {"date unusable", date, "/r/text", {2, 0, ""}},
        {"date nil", date, "/r/nil", {0, 1, "1899-12-30 00:00:00"}},
        {"date empty", date, "/r/empty", {2, 1, "1899-12-30 00:00:00"}},
        {"date missing", date, "/r/missing", {3, 1, "1899-12-30 00:00:00"}},
    };
    // The data never follows the process locale.
    const char* locale = std::setlocale(LC_ALL, "cs_CZ.UTF-8");
    // Czech uses a decimal comma, so a conversion that followed the process locale would misread
    // 1234.50. If that locale is not installed, setlocale returns null and the rows run under the
    // locale already in force.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Reading got = c.get(c.xpath);
        // EXPECT rather than ASSERT: an early return from the loop would skip the reset below and
        // leave the Czech locale set for the tests that follow.
        EXPECT_EQ(c.expected.status, got.status);
        EXPECT_EQ(c.expected.isNull, got.isNull);
        EXPECT_EQ(c.expected.value, got.value);
    }
    // A null result means that setlocale changed nothing. Otherwise the process goes back to "C",
    // the locale a C++ program starts in.
    if (locale)
    {
        std::setlocale(LC_ALL, "C");
    }
}

TEST(CsXmlNodeTest, TypedReadsCollapseTheWhiteSpaceAroundTheValueAsTheSchemaDoes)
{
    // Spaces, tabs, line ends and carriage returns around a value are not part of a boolean, number or
    // date; inside it they leave it unreadable.
    const struct
    {
        const char* text;
        const char* boolean; // GetBool
        const char* decimal; // GetDecimal: value, or "" when invalid
        const char* integer; // GetInt: value, or "" when invalid
        const char* date;    // GetDateTime: value, or "" when invalid
    } cases[] = {
        {" true ", "1", "", "", ""},
        {"\n\ttrue\r\n", "1", "", "", ""},
        {"  false\t", "0", "", "", ""},
        {" 1 ", "1", "1", "1", ""},
        {"\t0\n", "0", "0", "0", ""},
        {"  -12.50\n  ", "0", "-12.5", "-12", ""},
        {"\r\n 2024-03-15 \r\n", "0", "", "", "2024-03-15 00:00:00"},
        {" 2024-03-15T10:20:30\t", "0", "", "", "2024-03-15 10:20:30"},
        {"1 2", "0", "", "", ""},
        {"tr ue", "0", "", "", ""},
    };
    for (const auto& c : cases)
    {
        // The brackets make leading and trailing white space visible in a failure message.
        SCOPED_TRACE(std::string("[") + c.text + "]");
        CsXmlDocPtr doc;
        // The element is built directly because an XML parser turns "\r\n" into "\n", and the
        // carriage returns under test would be lost. Appending to the empty document makes v its
        // root, so /v finds it.
        ASSERT_NE(nullptr, doc->AppendChild(doc->CreateFreeElement("v", CString(c.text))).Ptr());
        // GetBool has no unreadable result to check here: whatever is not true or 1 after trimming
        // reads as false, so "1 2" gives 0.
        EXPECT_EQ(c.boolean, std::to_string(doc->GetBool("/v").m_Value));
        const CsNullable<Decimal> decimal = doc->GetDecimal("/v");
        EXPECT_EQ(c.decimal, DecimalText(decimal.m_Value));
        // The first character of the expected text serves as the test: an empty expectation means
        // the value must be refused with status 2.
        EXPECT_EQ(*c.decimal ? 0 : 2, decimal.m_iStatus);
        const CsNullable<int> integer = doc->GetInt("/v");
        // An unreadable int holds 0, the same as a real zero, so the status decides what is
        // compared. " -12.50 " gives -12, as halves round to the even neighbour.
        EXPECT_EQ(c.integer, integer.m_iStatus == 0 ? std::to_string(integer.m_Value) : "");
        const CsNullable<double> real = doc->GetDouble("/v");
        // GetDouble must accept and refuse the same inputs as GetDecimal, so it shares that
        // column.
        EXPECT_EQ(*c.decimal ? 0 : 2, real.m_iStatus);
        EXPECT_EQ(c.date, DateText(doc->GetDateTime("/v").m_Value));
        // The text itself keeps every character.
        EXPECT_STREQ(c.text, doc->GetText("/v").m_Value.GetString());
    }
}

TEST(CsXmlNodeTest, NilAndValueTests)
{
    CsXmlDocPtr doc = LoadText(kValues);
    const struct
    {
        const char* xpath;
        // xsi:nil counts when it is "true" or "1". "TRUE" does not, since XML Schema booleans are
        // case-sensitive, although GetBool accepts any case for element text.
        int isNil;
        // Needs actual characters: a CDATA section with content counts, while an empty one, a lone
        // comment or an empty element does not. nilUpper is neither nil nor has a value.
        int hasValue;
    } cases[] = {
        {"/r/nil", 1, 0},   {"/r/nil1", 1, 0},    {"/r/nilUpper", 0, 0},    {"/r/text", 0, 1},       {"/r/empty", 0, 0},
        {"/r/cdata", 0, 1}, {"/r/comment", 0, 1}, {"/r/commentOnly", 0, 0}, {"/r/emptyCdata", 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xpath);
        CsXmlNodePtr node = doc->SelectNode(c.xpath);
        ASSERT_NE(nullptr, node.Ptr());
        EXPECT_EQ(c.isNil, node->IsNil());
        EXPECT_EQ(c.hasValue, node->HasValue());
    }
}

TEST(CsXmlNodeTest, ValueAndMarkupReadings)
{
    CsXmlDocPtr doc = LoadText("<r>\n  <a> x &amp; y </a>\n  <b><c>1</c><![CDATA[tail]]></b>\n</r>");
    // An indented element with children ends in whitespace text: its whole content reads as text.
    EXPECT_EQ(CString("\n   x & y \n  1tail\n"), doc->GetText("/r").m_Value);
    // GetValue is stricter than GetText: the indented r gives status 3 although its text was just
    // read. b ends in a CDATA section instead of white space and reads whole, with the 1 from its
    // child c in front.
    EXPECT_EQ(3, doc->GetValue(CString("/r")).m_iStatus);
    EXPECT_EQ(CString("1tail"), doc->GetValue(CString("/r/b")).m_Value);
    // The entity is resolved, but the blanks around the value stay.
    EXPECT_EQ(CString(" x & y "), doc->SelectNode("/r/a")->GetValue().m_Value);
    EXPECT_EQ(3, doc->GetValue(CString("/r/missing")).m_iStatus);

    CsXmlDocPtr flat = LoadText("<r><a><b>1</b></a></r>");
    const CsNullable<CString> xml = flat->SelectNode("/r/a")->GetNodeXml();
    EXPECT_EQ(0, xml.m_iStatus);
    // The source holds no white space, so the line breaks and the two-blank indent come from
    // GetNodeXml. No line break follows the closing tag.
    EXPECT_EQ(CString("<a>\n  <b>1</b>\n</a>"), xml.m_Value);
}

namespace
{
// Records which callback the node code chooses: loading keeps the text of the node handed over,
// resetting counts calls, and appending adds a child that can be looked up afterwards.
class ComplexProbe : public IXmlComplexBase
{
public:
    void LoadFromNode(CsXmlNodePtr node) override { loaded = node->GetText().m_Value; }
    void ResetToEmpty() override { ++resets; }
    // The child is created through the target node before it is appended, so the probe needs no
    // document of its own.
    void AppendToNode(CsXmlNodePtr node) override { node->AppendChild(node->CreateFreeElement("added", CString("v"))); }

    CString loaded;
    int resets = 0;
};
} // namespace

TEST(CsXmlNodeTest, ComplexValuesLoadResetAndAppend)
{
    CsXmlDocPtr doc = LoadText("<r><a>1</a></r>");
    ComplexProbe probe;
    doc->GetComplexValue(&probe, "/r/a");
    EXPECT_EQ(CString("1"), probe.loaded);
    doc->GetComplexValue(&probe, "/r/missing");
    // Exactly one reset: the found node above went to LoadFromNode alone, and the missing one led
    // to ResetToEmpty instead.
    EXPECT_EQ(1, probe.resets);
    // A null object must be tolerated even when the node exists; the check is that the call
    // returns.
    doc->GetComplexValue(nullptr, "/r/a");
    // Neither b nor c exists yet. Both are created below the root, and c is the node handed to
    // AppendToNode, so the child ends up at /r/b/c/added.
    doc->AppendComplexChild(&probe, "b/c");
    EXPECT_EQ(CString("v"), doc->GetText("/r/b/c/added").m_Value);
}

// Lifetime: these run under AddressSanitizer in the sanitizer build, which reports any use after free, double
// free or leak of the libxml2 nodes involved.
TEST(CsXmlNodeTest, NodeKeepsItsDocumentAlive)
{
    // Declared outside the block so that it outlives the document handle, which is gone at the
    // closing brace.
    CsXmlNodePtr note;
    {
        CsXmlDocPtr doc = LoadText(kInvoice, "xmlns:inv=urn:inv");
        note = doc->SelectNode("inv:Note[2]");
    }
    ASSERT_NE(nullptr, note.Ptr());
    EXPECT_EQ(CString("second"), note->GetText().m_Value);
    // Reaching a sibling through the parent shows that the whole tree survives, not just this
    // node, and that the prefix inv can still be resolved.
    EXPECT_EQ(CString("first"), note->GetText("../inv:Note[1]").m_Value);
    CsXmlNodePtr ownerDoc = note->GetOwnerDocument();
    EXPECT_EQ(CsXmlNodeTypes::DOCUMENT, ownerDoc->GetNodeType());
}

TEST(CsXmlNodeTest, RemovedNodeWithTwoObjectsIsFreedOnce)
{
    CsXmlDocPtr doc = LoadText(kInvoice, "xmlns:inv=urn:inv");
    CsXmlNodePtr note = doc->SelectNode("inv:Note[1]");
    CsXmlNodePtr other = SecondObject(note);
    ASSERT_NE(note.Ptr(), other.Ptr());
    // Removing through one object takes the node out of the tree for both. Its memory has to stay,
    // because two objects still refer to it.
    other->Remove();
    EXPECT_EQ(1, doc->SelectNodes("inv:Note").GetCount());
    note = CsXmlNodePtr();
    // The first object is gone, yet the node must still be readable through the second.
    EXPECT_EQ(CString("first"), other->GetText().m_Value);
    // This drops the last object, so the detached node has to be freed here, once, without
    // touching the remaining tree.
    other = CsXmlNodePtr();
    EXPECT_EQ(1, doc->SelectNodes("inv:Note").GetCount());
}

TEST(CsXmlNodeTest, WrappedDescendantOutlivesItsRemovedAncestor)
{
    CsXmlDocPtr doc = LoadText("<r><a><b id='1'>keep</b></a></r>");
    CsXmlNodePtr a = doc->SelectNode("/r/a");
    CsXmlNodePtr b = doc->SelectNode("/r/a/b");
    CsXmlNodePtr id = doc->SelectNode("/r/a/b/@id");
    a->Remove();
    // Releasing the last handle of the removed ancestor must not take b and its attribute with it,
    // as both still have handles.
    a = CsXmlNodePtr();
    EXPECT_EQ(CString("keep"), b->GetText().m_Value);
    EXPECT_EQ(CString("1"), id->GetText().m_Value);
    // The survivor is a free node of the document and can be appended again.
    ASSERT_NE(nullptr, doc->AppendChild(b).Ptr());
    // The document appends below its existing root, so the node that was at /r/a/b is now found at
    // /r/b.
    EXPECT_EQ(CString("keep"), doc->GetText("/r/b").m_Value);
}

TEST(CsXmlNodeTest, NodesOfAReplacedTreeBecomeUninitialised)
{
    CsXmlDocPtr doc = LoadText("<r><a>1</a><b>2</b></r>");
    CsXmlNodePtr a = doc->SelectNode("/r/a");
    CsXmlNodePtr b = doc->SelectNode("/r/b");
    // Two objects for a, which stays in the tree, and three for b, which is removed first. The
    // reload thus has to find the objects of attached and detached nodes alike.
    CsXmlNodePtr a2 = SecondObject(a);
    CsXmlNodePtr b2 = SecondObject(b);
    CsXmlNodePtr b3 = SecondObject(b);
    b->Remove();
    // One object of the detached node goes before the reload; the two that are left must still be
    // cleared.
    b2 = CsXmlNodePtr();
    ASSERT_EQ(1, doc->Load("<other/>", 1));
    // Pointers to the handles, so the loop looks at the handles themselves and adds no further
    // references.
    for (CsXmlNodePtr* node : {&a, &a2, &b, &b3})
    {
        // After the reload the old objects behave like elements that have no node: status 3 and an
        // empty name instead of stale data.
        EXPECT_EQ(3, (*node)->GetText().m_iStatus);
        EXPECT_EQ(CString(), (*node)->GetNodeName());
    }
    EXPECT_EQ(nullptr, a->SelectNode("*").Ptr());
}

// Each thread works with documents of its own; node objects, removed nodes and reloads must not disturb the
// other thread's nodes. As in the viewer, the main thread holds a document while the worker runs.
TEST(CsXmlNodeTest, DocumentsOnTwoThreadsAtOnceKeepTheirNodes)
{
    CsXmlDocPtr held = LoadText("<held><x>kept</x></held>");
    CsXmlNodePtr kept = held->SelectNode("/held/x");
    // The lambda captures nothing and gets its counter as a pointer. Each thread writes to its own
    // array slot, so no lock is needed.
    auto work = [](int rounds, int* failures)
    {
        for (int i = 0; i < rounds; ++i)
        {
            CsXmlDocPtr doc = LoadText("<r><a n='1'>1</a><b>2</b><c>3</c></r>");
            CsXmlNodeList all = doc->SelectNodes("/r/*");
            CsXmlNodePtr b = doc->SelectNode("/r/b");
            CsXmlNodePtr n = doc->SelectNode("/r/a/@n");
            CsXmlNodePtr second = SecondObject(b);
            b->Remove();
            doc->SelectNode("/r/c")->Remove();
            // The list was filled before the removals and still counts 3. The removed b is read
            // through its second object, and n belongs to a, which is still in the tree.
            if (all.GetCount() != 3 || second->GetText().m_Value != CString("2") ||
                n->GetText().m_Value != CString("1"))
            {
                ++*failures;
            }
            // Reloading must clear the objects of the detached b as well as that of n, whose
            // element was still attached.
            doc->Load("<other/>", 1);
            if (b->GetText().m_iStatus != 3 || second->GetText().m_iStatus != 3 || n->GetText().m_iStatus != 3)
            {
                ++*failures;
            }
        }
    };
    int failures[2] = {0, 0};
    std::thread worker(work, 300, &failures[1]);
    // The same work runs here while the worker is busy, so both threads create, remove and reload
    // at the same time.
    work(300, &failures[0]);
    // The join must come before the counters are read; without it, reading failures[1] would race
    // with the worker.
    worker.join();
    EXPECT_EQ(0, failures[0]);
    EXPECT_EQ(0, failures[1]);
    EXPECT_EQ(CString("kept"), kept->GetText().m_Value);
}

TEST(CsXmlNodeTest, FreeNodesThatAreNeverAppendedAreFreed)
{
    CsXmlDocPtr doc = LoadText("<r/>");
    CsXmlNodePtr element = doc->CreateFreeElement("e", CString("v"));
    CsXmlNodePtr attribute = doc->CreateFreeAttribute("a", CString("v"));
    // Appending a free attribute attaches it to the element as @x and not as a child, so the
    // element's text below is still "v".
    CsXmlNodePtr child = element->AppendChild(doc->CreateFreeAttribute("x", CString("1")));
    CsXmlNodePtr removed = doc->CreateFreeAttribute("gone", CString("1"));
    // Removing a node that has no parent must be harmless, and its handle still has to free it.
    removed->Remove();
    EXPECT_EQ(CString("v"), element->GetText().m_Value);
    EXPECT_EQ(CString("1"), element->GetText("@x").m_Value);
    // Destroying a handle of a node in a tree leaves the tree alone.
    CsXmlNodePtr root = doc->GetDocumentRootElement();
    root = CsXmlNodePtr();
    EXPECT_EQ(CString("r"), doc->GetDocumentRootElement()->GetNodeName());
}

// Child paths are walked without XPath; each must select what XPath selects ("./" forces the XPath road).
TEST(CsXmlNodeTest, ChildPathsSelectWhatXPathSelects)
{
    // Built for near misses: a Line in another namespace, a Note in none, an attribute n that
    // exists on ID only with a prefix, and a Line with two IDs.
    CsXmlDocPtr doc = LoadText("<Invoice xmlns='urn:inv' xmlns:x='urn:x' a='1'><Lines><Line n='1'><ID>1</ID></Line>"
                               "<Line n='2'><ID>2</ID><ID>2b</ID></Line><x:Line><ID>x</ID></x:Line></Lines>"
                               "<Note xmlns=''>plain</Note><ID x:n='3'/></Invoice>",
                               "xmlns:inv=urn:inv xmlns:other=urn:x");
    CsXmlNodePtr root = doc->GetDocumentRootElement();
    // Some paths must find nothing: x is a prefix of the document but not a selection prefix,
    // unprefixed Lines means no namespace, and inv:ID/@n does not match x:n.
    const char* paths[] = {"inv:Lines/inv:Line/inv:ID", "inv:Lines/inv:Line/@n", "inv:Lines/other:Line/inv:ID",
                           "inv:ID/@n", "inv:ID/@other:n", "@a", "Note", "inv:Note", "inv:Lines/x:Line",
                           "inv:Missing/inv:ID", "Lines", "inv:Lines/inv:Line"};
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        CsXmlNodeList direct = root->SelectNodes(path);
        CsXmlNodeList xpath = root->SelectNodes(CString("./") + path);
        // ASSERT, because the loop below indexes both lists up to the same count.
        ASSERT_EQ(xpath.GetCount(), direct.GetCount());
        CsXmlNodePtr first = root->SelectNode(path);
        ASSERT_EQ(xpath.GetCount() > 0, first.Ptr() != nullptr);
        if (first.Ptr())
        {
            EXPECT_EQ(xpath.GetNode(0)->GetNodePath(), first->GetNodePath());
        }
        for (int i = 0; i < direct.GetCount(); ++i)
        {
            EXPECT_EQ(xpath.GetNode(i)->GetNodePath(), direct.GetNode(i)->GetNodePath());
        }
    }
    // The index counts within each Line: the first has a single ID, so [2] matches just the second
    // ID of the second Line.
    EXPECT_EQ(CString("2b"), root->GetText("inv:Lines/inv:Line/inv:ID[2]").m_Value);
    // 1, 2 and 2b; the ID inside x:Line is left out because its parent is in another namespace.
    EXPECT_EQ(3, root->SelectNodes("inv:Lines/inv:Line/inv:ID").GetCount());
}

// Paths from the document ("/...") and from anywhere in it ("//...") are walked too; from any context node
// they must select what XPath selects, in document order, also where matches nest ("(...)" forces XPath).
TEST(CsXmlNodeTest, DocumentAndAnywherePathsSelectWhatXPathSelects)
{
    // A nests in A, and again inside a B, so matches of one path lie at different depths. The n
    // values follow document order.
    CsXmlDocPtr doc = LoadText("<Invoice xmlns='urn:inv' xmlns:x='urn:x'><A><B n='1'/><A><B n='2'/></A><B n='3'/></A>"
                               "<x:A><B n='4'/></x:A><B n='5'><A><B n='6'/></A></B></Invoice>",
                               "xmlns:inv=urn:inv xmlns:other=urn:x");
    CsXmlNodePtr root = doc->GetDocumentRootElement();
    CsXmlNodePtr inner = root->SelectNode("inv:A/inv:A");
    ASSERT_NE(nullptr, inner.Ptr());
    const char* paths[] = {"//inv:A/inv:B",      "//inv:A/inv:B/@n", "//inv:B",        "//inv:Invoice",
                           "//inv:A/inv:A/inv:B", "//other:A/inv:B", "//inv:B/inv:A", "/inv:Invoice",
                           "/inv:Invoice/inv:A/inv:B", "/inv:A",     "//B",            "//nope:A",
                           "/inv:Invoice/inv:B/@n"};
    // inner lies two levels below the root: paths starting with "/" or "//" must give the same
    // nodes from there as from the root.
    for (CsXmlNodePtr context : {root, inner})
    {
        for (const char* path : paths)
        {
            SCOPED_TRACE(path);
            CsXmlNodeList direct = context->SelectNodes(path);
            CsXmlNodeList xpath = context->SelectNodes(CString("(") + path + ")");
            ASSERT_EQ(xpath.GetCount(), direct.GetCount());
            CsXmlNodePtr first = context->SelectNode(path);
            ASSERT_EQ(xpath.GetCount() > 0, first.Ptr() != nullptr);
            if (first.Ptr())
            {
                EXPECT_EQ(xpath.GetNode(0)->GetNodePath(), first->GetNodePath());
            }
            // Order matters with nesting: for //inv:A/inv:B document order is 1, 2, 3, 6, while
            // collecting the children of one A after another would give 1, 3, 2, 6.
            for (int i = 0; i < direct.GetCount(); ++i)
            {
                EXPECT_EQ(xpath.GetNode(i)->GetNodePath(), direct.GetNode(i)->GetNodePath());
            }
        }
    }
    // The B elements 1, 2, 3 and 6. Number 4 sits in x:A and number 5 directly in Invoice, so
    // neither has an inv:A as parent.
    EXPECT_EQ(4, doc->SelectNodes("//inv:A/inv:B").GetCount());
    EXPECT_EQ(CString("6"), doc->SelectNodes("//inv:A/inv:B/@n").GetNode(3)->GetText().m_Value);
}

// A parsed path is kept with the namespaces it was resolved through: the same text read under other
// selection namespaces, or after they change, resolves again.
TEST(CsXmlNodeTest, SamePathFollowsTheSelectionNamespacesInUse)
{
    // Both documents hold the same text and differ in what p stands for: urn:a here, urn:b in the
    // other. A parsed path looked up by its text alone would return the wrong x in one of them.
    CsXmlDocPtr doc = LoadText("<r xmlns='urn:a' xmlns:b='urn:b'><x>a</x><b:x>b</b:x></r>", "xmlns:p=urn:a");
    CsXmlDocPtr other = LoadText("<r xmlns='urn:a' xmlns:b='urn:b'><x>a</x><b:x>b</b:x></r>", "xmlns:p=urn:b");
    // The second round repeats each path after the other document has used it, when a kept result
    // may be found.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(CString("a"), doc->GetDocumentRootElement()->GetText("p:x").m_Value);
        EXPECT_EQ(CString("b"), other->GetDocumentRootElement()->GetText("p:x").m_Value);
        EXPECT_EQ(CString("b"), other->SelectNode("//p:x")->GetText().m_Value);
    }
    doc->SetSelectionNamespace("xmlns:q=urn:a");
    // p is no longer registered, so a result kept from the loop above must not be used again.
    EXPECT_EQ(nullptr, doc->SelectNode("p:x").Ptr());
    EXPECT_EQ(nullptr, doc->SelectNode("//p:x").Ptr());
    doc->SetSelectionNamespace("xmlns:p=urn:b");
    // p now means urn:b while the root is in urn:a, so nothing matches. p:x, which gave "a"
    // before, must give "b" next.
    EXPECT_EQ(nullptr, doc->SelectNode("/p:r").Ptr());
    EXPECT_EQ(CString("b"), doc->GetDocumentRootElement()->GetText("p:x").m_Value);
}

// A value of one text node is read in place; values of several pieces still give the whole text.
TEST(CsXmlNodeTest, ValuesOfOneOrSeveralTextPiecesReadWhole)
{
    // v and e hold one piece of text, w holds text, CDATA and text, and m has a child element
    // between its texts, whose content belongs to the value: abc.
    CsXmlDocPtr doc = LoadText("<r a='x&amp;y'><v>12.50</v><w>1<![CDATA[2]]>3</w><m>a<b>b</b>c</m><e>&amp;</e></r>");
    CsXmlNodePtr root = doc->GetDocumentRootElement();
    const std::pair<const char*, const char*> cases[] = {
        {"v", "12.50"}, {"w", "123"}, {"m", "abc"}, {"e", "&"}, {"@a", "x&y"}};
    for (const auto& [path, expected] : cases)
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(CString(expected), root->GetText(path).m_Value);
    }
    // Number parsing takes the same single-piece value; the trailing zero of 12.50 is dropped when
    // the decimal is written out.
    EXPECT_EQ(CString("12.5"), root->GetDecimal("v").m_Value.ToString(1033));
}
