// SPDX-License-Identifier: MIT
#include "xml/CsXmlAttribute.h"

#include "xml/CsXmlDoc.h"
#include "xml/CsXmlNodeTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A failed load is recorded by EXPECT and the helper still returns, so later checks run on
// whatever the document then holds. Indentation is set to 0 so that Body can be compared with text
// written without line breaks between elements.
CsXmlDocPtr LoadText(const std::string& xml)
{
    CsXmlDocPtr doc;
    EXPECT_EQ(1, doc->Load(CString(xml.c_str()), 1));
    doc->SetIndent(0);
    return doc;
}

// Cuts off everything up to the end of the XML declaration: the 3 skipped characters are "?>" and
// the newline. Text without a declaration comes back whole.
std::string Body(const CsXmlDocPtr& doc)
{
    CString out;
    EXPECT_EQ(1, doc->SaveToString(out));
    std::string text(out.GetString());
    const std::size_t end = text.find("?>\n");
    return end == std::string::npos ? text : text.substr(end + 3);
}
} // namespace

TEST(CsXmlAttributeTest, AppendingAnAttributeOfTheSameNameReplacesTheOldOne)
{
    CsXmlDocPtr doc = LoadText("<r a='old'/>");
    CsXmlNodePtr old = doc->SelectNode("/r/@a");
    CsXmlNodePtr root = doc->GetDocumentRootElement();
    ASSERT_NE(nullptr, root->AppendChild(doc->CreateFreeAttribute("a", CString("new"))).Ptr());
    EXPECT_EQ("<r a=\"new\"/>\n", Body(doc));
    // libxml2 freed the old attribute: its object is uninitialised, not dangling.
    EXPECT_EQ(3, old->GetText().m_iStatus);
    EXPECT_EQ(CString(), old->GetNodePath());
}

TEST(CsXmlAttributeTest, RegisteredIdIsFoundByTheIdFunction)
{
    CsXmlDocPtr doc = LoadText("<r><part/></r>");
    CsXmlNodePtr part = doc->SelectNode("/r/part");
    CsXmlAttributePtr free(doc->CreateFreeAttribute("Id", CString("part1")));
    free->RegisterAsId();
    // The registered attribute does not yet belong to an element of the document, so id() has
    // nothing to find.
    EXPECT_EQ(nullptr, doc->SelectNode("id('part1')").Ptr());
    CsXmlAttributePtr id(part->AppendChild(CsXmlNodePtr(free.Ptr())));
    ASSERT_NE(nullptr, id.Ptr());
    id->RegisterAsId();
    CsXmlNodePtr found = doc->SelectNode("id('part1')");
    ASSERT_NE(nullptr, found.Ptr());
    EXPECT_EQ(CString("part"), found->GetNodeName());
    // A second registration of the same value is refused quietly.
    CsXmlAttributePtr second(
        doc->GetDocumentRootElement()->AppendChild(doc->CreateFreeAttribute("Id", CString("part1"))));
    // Both attributes hold "part1", now on the root and on part; the lookup must still give part,
    // which registered first.
    second->RegisterAsId();
    EXPECT_EQ(CString("part"), doc->SelectNode("id('part1')")->GetNodeName());
}
