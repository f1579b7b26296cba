// SPDX-License-Identifier: MIT
#include "xml/CsXmlElement.h"

#include "IsdocSamples.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlAttribute.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNodeTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
constexpr const char* NS6 = "http://isdoc.cz/namespace/2013";

CsXmlDocPtr LoadText(const std::string& xml, const char* namespaces = "")
{
    CsXmlDocPtr doc;
    EXPECT_EQ(1, doc->Load(CString(xml.c_str()), 1));
    doc->SetSelectionNamespace(namespaces);
    doc->SetIndent(0);
    return doc;
}

std::string Body(const CsXmlDocPtr& doc)
{
    CString out;
    EXPECT_EQ(1, doc->SaveToString(out));
    std::string text(out.GetString());
    const std::size_t end = text.find("?>\n");
    return end == std::string::npos ? text : text.substr(end + 3);
}

// The code and message of the library exception the action raises; 0 when it raises none.
std::pair<int, std::string> Raised(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (CsGenericXmlException* e)
    {
        std::pair<int, std::string> result(e->m_iErrorCode, e->m_strMessage.GetString());
        e->Delete();
        return result;
    }
    return {0, ""};
}

COleDateTime March15()
{
    return COleDateTime(2024, 3, 15, 10, 20, 30);
}
} // namespace

TEST(CsXmlElementTest, KindsOfNodeObjects)
{
    CsXmlDocPtr doc = LoadText("<r a='1'/>");
    EXPECT_EQ(CsXmlNodeTypes::ELEMENT, doc->GetDocumentRootElement()->GetNodeType());
    EXPECT_EQ(CsXmlNodeTypes::ATTRIBUTE, doc->SelectNode("/r/@a")->GetNodeType());
    EXPECT_EQ(1, doc->GetDocumentRootElement()->IsNillable());
    EXPECT_EQ(0, doc->SelectNode("/r/@a")->IsNillable());
}

TEST(CsXmlElementTest, FreeElementsWriteEachValueType)
{
    CsXmlDocPtr doc = LoadText("<r/>");
    Decimal amount;
    amount.Parse("-1234.50", 1033);
    const struct
    {
        const char* name;
        std::function<CsXmlNodePtr()> make;
        const char* text;
    } cases[] = {
        {"int true", [&] { return doc->CreateFreeElement("e", 1); }, "true"},
        {"int false", [&] { return doc->CreateFreeElement("e", 0); }, "false"},
        {"long", [&] { return doc->CreateFreeElement("e", 1L); }, "1"},
        {"long negative", [&] { return doc->CreateFreeElement("e", -42L); }, "-42"},
        {"double", [&] { return doc->CreateFreeElement("e", 2.5); }, "2.500000"},
        {"decimal", [&] { return doc->CreateFreeElement("e", amount); }, "-1234.5"},
        {"date and time", [&] { return doc->CreateFreeElement("e", March15()); }, "2024-03-15T10:20:30"},
        {"date by pattern", [&] { return doc->CreateFreeElement("e", March15(), CString("yyyy-MM-dd")); },
         "2024-03-15"},
        {"attribute double", [&] { return doc->CreateFreeAttribute("a", 0.125); }, "0.125000"},
        {"attribute int", [&] { return doc->CreateFreeAttribute("a", 0); }, "false"},
        {"attribute date", [&] { return doc->CreateFreeAttribute("a", March15()); }, "2024-03-15T10:20:30"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsXmlNodePtr node = c.make();
        ASSERT_NE(nullptr, node.Ptr());
        EXPECT_EQ(CString(c.text), node->GetText().m_Value);
    }
}

TEST(CsXmlElementTest, FreeElementsTakeTheNamespaceOfTheirPrefix)
{
    CsXmlDocPtr doc = LoadText("<inv:Invoice xmlns:inv='urn:inv'/>", "xmlns:inv=urn:inv xmlns:ds=urn:ds");
    CsXmlNodePtr note = doc->CreateFreeElement("inv:Note", CString("text"));
    EXPECT_EQ(CString("urn:inv"), note->GetCurrentNSURL());
    ASSERT_NE(nullptr, doc->AppendChild(note).Ptr());
    CsXmlNodePtr signature = doc->CreateFreeElementWithNS("ds:Signature", "ds", "urn:ds");
    EXPECT_EQ(CString("xmlns:ds=urn:ds"), signature->GetCurrentNS());
    doc->AppendChild(signature);
    // A prefix declared nowhere gives an element in no namespace.
    CsXmlNodePtr plain = doc->CreateFreeElement("zz:Plain");
    EXPECT_EQ(CString("xmlns="), plain->GetCurrentNS());
    EXPECT_EQ(CString("Plain"), plain->GetFullNodeName());
    EXPECT_EQ("<inv:Invoice xmlns:inv=\"urn:inv\"><inv:Note>text</inv:Note>"
              "<ds:Signature xmlns:ds=\"urn:ds\"/></inv:Invoice>\n",
              Body(doc));
}

TEST(CsXmlElementTest, SetValueEscapesStripsControlCharactersAndConverts)
{
    CsXmlDocPtr doc = LoadText("<r><a>old<!--c--></a><b/></r>");
    CsXmlNodePtr a = doc->SelectNode("/r/a");
    a->SetValue(CString(" x & <y>\a\tz "));
    EXPECT_EQ(CString(" x & <y>\tz "), a->GetText().m_Value);
    EXPECT_EQ("<r><a> x &amp; &lt;y&gt;\tz </a><b/></r>\n", Body(doc));
    // Values come in the target code page.
    doc->SetTargetCodePage(CsCPConverter::cpWindows1250);
    doc->SelectNode("/r/b")->SetValue(CString("\x8Elu\x9D"));
    doc->SetConvertCodePage(0);
    EXPECT_EQ(CString("Žluť"), doc->GetText("/r/b").m_Value);

    CsXmlNodePtr root = doc->GetDocumentRootElement();
    EXPECT_EQ(XmlExceptionCodes::CANNOT_SET_VALUE, Raised([&] { root->SetValue(CString("x")); }).first);
}

TEST(CsXmlElementTest, NilMarkIsSetClearedAndRefusedOnContent)
{
    CsXmlDocPtr doc = LoadText("<r><a/><b/><t>abc</t><c><x/></c></r>");
    CsXmlNodePtr a = doc->SelectNode("/r/a");
    CsXmlNodePtr b = doc->SelectNode("/r/b");
    a->SetNil();
    b->SetNil();
    a->SetNil();
    EXPECT_EQ(1, a->IsNil());
    const CsNullable<Decimal> nil = a->GetDecimal();
    EXPECT_EQ(0, nil.m_iStatus);
    EXPECT_EQ(1, nil.m_bNull);
    // xsi is declared once, on the root.
    EXPECT_EQ("<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><a xsi:nil=\"true\"/>"
              "<b xsi:nil=\"true\"/><t>abc</t><c><x/></c></r>\n",
              Body(doc));

    const auto text = Raised([&] { doc->SelectNode("/r/t")->SetNil(); });
    EXPECT_EQ(XmlExceptionCodes::CANNOT_SET_NIL, text.first);
    EXPECT_EQ("Cannot set element to nil while has child elements or any content", text.second);
    EXPECT_EQ(XmlExceptionCodes::CANNOT_SET_NIL, Raised([&] { doc->SelectNode("/r/c")->SetNil(); }).first);

    a->SetNil(0);
    EXPECT_EQ(0, a->IsNil());
    b->SetValue(CString("v"));
    EXPECT_EQ(0, b->IsNil());
    EXPECT_EQ(CString("v"), b->GetText().m_Value);
    // An attribute cannot be nil.
    CsXmlNodePtr attribute = doc->CreateFreeAttribute("n", CString("1"));
    attribute->SetNil();
    EXPECT_EQ(0, attribute->IsNil());
}

TEST(CsXmlElementTest, AppendingFollowsTheLeafAndAttributeRules)
{
    CsXmlDocPtr doc =
        LoadText("<r><t>abc</t><n xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:nil='true'/></r>");
    CsXmlNodePtr leaf = doc->SelectNode("/r/t");
    const auto toLeaf = Raised([&] { leaf->AppendChild(doc->CreateFreeElement("x")); });
    EXPECT_EQ(XmlExceptionCodes::APPEND_CHILD, toLeaf.first);
    EXPECT_EQ("Cannot append child element to leaf node.", toLeaf.second);
    EXPECT_NE(nullptr, leaf->AppendChild(doc->CreateFreeAttribute("lang", CString("cs"))).Ptr());
    EXPECT_EQ(CString("cs"), doc->GetText("/r/t/@lang").m_Value);

    // Appending to a nil element removes the mark first.
    CsXmlNodePtr nil = doc->SelectNode("/r/n");
    ASSERT_NE(nullptr, nil->AppendChild(doc->CreateFreeAttribute("k", CString("v"))).Ptr());
    EXPECT_EQ(0, nil->IsNil());

    CsXmlNodePtr attribute = doc->SelectNode("/r/t/@lang");
    const auto toAttribute = Raised([&] { attribute->AppendChild(doc->CreateFreeAttribute("x", CString("1"))); });
    EXPECT_EQ(XmlExceptionCodes::APPEND_CHILD, toAttribute.first);
    EXPECT_EQ("Attributes cannot have child elements.", toAttribute.second);
    const auto elementToAttribute = Raised([&] { attribute->AppendChild(doc->CreateFreeElement("x")); });
    EXPECT_EQ("Cannot append child element to leaf node.", elementToAttribute.second);

    // A node cannot be appended below itself.
    CsXmlNodePtr root = doc->GetDocumentRootElement();
    EXPECT_EQ(nullptr, doc->SelectNode("/r/n")->AppendChild(root).Ptr());
    EXPECT_EQ(nullptr, root->AppendChild(CsXmlNodePtr()).Ptr());
}

TEST(CsXmlElementTest, AppendingByPathCreatesMissingStepsOnce)
{
    CsXmlDocPtr doc = LoadText("<inv:r xmlns:inv='urn:inv'/>", "xmlns:inv=urn:inv");
    CsXmlNodePtr root = doc->GetDocumentRootElement();
    ASSERT_NE(nullptr, root->AppendChild(doc->CreateFreeElement("inv:c", CString("1")), "inv:a/inv:b").Ptr());
    ASSERT_NE(nullptr, root->AppendChild(doc->CreateFreeElement("inv:c", CString("2")), "inv:a/inv:b").Ptr());
    EXPECT_EQ("<inv:r xmlns:inv=\"urn:inv\"><inv:a><inv:b><inv:c>1</inv:c><inv:c>2</inv:c></inv:b></inv:a></inv:r>\n",
              Body(doc));

    // A read-only copy creates nothing.
    CsXmlDocPtr copy = doc->Copy(1);
    CsXmlNodePtr copyRoot = copy->SelectNode("/inv:r");
    EXPECT_EQ(nullptr, copyRoot->AppendChild(copy->CreateFreeElement("inv:d"), "inv:x").Ptr());
    EXPECT_EQ(nullptr, copy->SelectNode("//inv:x").Ptr());
}

TEST(CsXmlElementTest, RemovedNodesCanBeAppendedAgain)
{
    CsXmlDocPtr doc = LoadText("<r><a><b>1</b></a><c/></r>");
    CsXmlNodePtr a = doc->SelectNode("/r/a");
    a->Remove();
    EXPECT_EQ("<r><c/></r>\n", Body(doc));
    doc->SelectNode("/r/c")->AppendChild(a);
    EXPECT_EQ("<r><c><a><b>1</b></a></c></r>\n", Body(doc));
    doc->Remove(doc->SelectNode("/r/c/a/b"));
    EXPECT_EQ("<r><c><a/></c></r>\n", Body(doc));
}

TEST(CsXmlElementTest, FreeNodesNeedADocument)
{
    CsXmlNodePtr uninitialised(new CsXmlElement(CString("x")));
    const auto element = Raised([&] { uninitialised->CreateFreeElement("e"); });
    EXPECT_EQ(XmlExceptionCodes::CREATE_NODE_ON_DOCUMENT_UNRELATED_NODE, element.first);
    EXPECT_EQ("Cannot create free element on document unrelated node.", element.second);
    const auto attribute = Raised([&] { uninitialised->CreateFreeAttribute("a"); });
    EXPECT_EQ("Cannot create free attribute on document unrelated node.", attribute.second);
    // Writes on an uninitialised node do nothing.
    uninitialised->SetValue(CString("v"));
    uninitialised->Remove();
    EXPECT_EQ(nullptr, uninitialised->AppendChild(CsXmlNodePtr()).Ptr());
}

TEST(CsXmlElementTest, IncludeDocumentAppendsACopyOfTheOtherRoot)
{
    CsXmlDocPtr doc = LoadText("<r/>");
    CsXmlDocPtr other = LoadText("<x a='1'><y>2</y></x>");
    CsXmlNodePtr included = doc->GetDocumentRootElement()->IncludeDocument(other);
    ASSERT_NE(nullptr, included.Ptr());
    EXPECT_EQ("<r><x a=\"1\"><y>2</y></x></r>\n", Body(doc));
    included->SelectNode("y")->SetValue(CString("changed"));
    EXPECT_EQ("<r><x a=\"1\"><y>changed</y></x></r>\n", Body(doc));
    EXPECT_EQ("<x a=\"1\"><y>2</y></x>\n", Body(other));
    CsXmlDocPtr empty(new CsXmlDoc(CString("unused")));
    EXPECT_EQ(nullptr, doc->IncludeDocument(empty).Ptr());
}

// Rebuilds a real 6.0.2 invoice node by node through the public interface and validates the result against
// the published schema.
namespace
{
void CopyChildren(const CsXmlNodePtr& from, const CsXmlDocPtr& target, const CsXmlNodePtr& to)
{
    for (const CsXmlNodePtr& attribute : from->SelectNodes("@*"))
    {
        to->AppendChild(target->CreateFreeAttribute(attribute->GetFullNodeName(), attribute->GetText().m_Value));
    }
    CsXmlNodeList children = from->SelectNodes("*");
    if (children.GetCount() == 0)
    {
        const CsNullable<CString> text = from->GetText();
        if (text.HasValue())
        {
            to->SetValue(text.m_Value);
        }
        return;
    }
    for (const CsXmlNodePtr& child : children)
    {
        // The source uses a default namespace; the copy binds the same namespace to the prefix inv.
        CsXmlNodePtr copy = to->AppendChild(target->CreateFreeElement(CString("inv:") + child->GetNodeName()));
        ASSERT_NE(nullptr, copy.Ptr());
        CopyChildren(child, target, copy);
    }
}
} // namespace

TEST(CsXmlElementTest, DocumentBuiltNodeByNodeValidatesAgainstTheSchema)
{
    CsXmlDocPtr source(
        new CsXmlDoc(CString(IsdocSamples::SharedPath("samples/isdoc4j_minimal-invoice.isdoc").c_str())));
    ASSERT_EQ(1, source->Load());
    source->SetSelectionNamespace(CString("xmlns:inv=") + NS6);

    CsXmlDocPtr built;
    CsXmlNodePtr root = built->AppendChild(built->CreateFreeElementWithNS("inv:Invoice", "inv", NS6));
    ASSERT_NE(nullptr, root.Ptr());
    CopyChildren(source->GetDocumentRootElement(), built, root);

    built->AddXsdFilePath(IsdocSamples::SharedPath("schemas/6.0.2/isdoc-invoice-6.0.2.xsd").c_str());
    EXPECT_EQ(1, built->Validate());
    for (const auto& error : built->GetLastValidationExceptions())
    {
        ADD_FAILURE() << error.m_iLineNumber << ": " << error.m_strMessage.GetString();
    }
    built->SetSelectionNamespace(CString("xmlns:inv=") + NS6);
    EXPECT_EQ(source->GetText("inv:ID").m_Value, built->GetText("inv:ID").m_Value);
    EXPECT_EQ(source->SelectNodes("//*").GetCount(), built->SelectNodes("//*").GetCount());
}
