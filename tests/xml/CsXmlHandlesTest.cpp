// SPDX-License-Identifier: MIT
#include "platform/CException.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlAttribute.h"
#include "xml/CsXmlAttributePtr.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlElement.h"
#include "xml/CsXmlElementPtr.h"
#include "xml/CsXmlNodeList.h"
#include "xml/CsXmlNodePtr.h"
#include "xml/CsXmlNodeTypes.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// Every document holds one reference on the XML layer, so the layer's count tells how many live.
int LiveDocuments()
{
    return CsLibXml2Layer::GetInitializationCount();
}

CsXmlDocPtr LoadedDocument()
{
    CsXmlDocPtr doc;
    EXPECT_EQ(1, doc->Load(CString("<r a='1'><e>1</e><e>2</e><e>3</e></r>"), 1));
    return doc;
}
} // namespace

TEST(CsXmlDocPtrTest, DefaultHandleHoldsANewDocument)
{
    CsXmlDocPtr doc;
    ASSERT_NE(nullptr, doc.Ptr());
    EXPECT_EQ(1, doc->GetRefCount());
    EXPECT_EQ(CsXmlNodeTypes::DOCUMENT, doc->GetNodeType());
    EXPECT_EQ(1, LiveDocuments());

    // Assigning another document deletes the first, which no other handle holds.
    doc = CsXmlDocPtr(new CsXmlDoc());
    EXPECT_EQ(1, LiveDocuments());
    EXPECT_EQ(1, doc->GetRefCount());
}

TEST(CsXmlDocPtrTest, CopiesMovesAndSelfAssignment)
{
    CsXmlDocPtr doc;
    CsXmlDoc* raw = doc.Ptr();
    CsXmlDocPtr copy(doc);
    EXPECT_EQ(2, raw->GetRefCount());

    // Moving copies: both handles hold the document, which gains a reference.
    CsXmlDocPtr moved(std::move(doc));
    EXPECT_EQ(raw, doc.Ptr());
    EXPECT_EQ(raw, moved.Ptr());
    EXPECT_EQ(3, raw->GetRefCount());
    CsXmlDocPtr target(new CsXmlDoc());
    target = std::move(copy);
    EXPECT_EQ(raw, copy.Ptr());
    EXPECT_EQ(4, raw->GetRefCount());
    EXPECT_EQ(1, LiveDocuments());

    CsXmlDocPtr& alias = target;
    target = alias;
    EXPECT_EQ(4, raw->GetRefCount());
    target = raw;
    EXPECT_EQ(4, raw->GetRefCount());
}

TEST(CsXmlDocPtrTest, TheLastHandleDeletesTheDocument)
{
    CsXmlDocPtr* first = new CsXmlDocPtr();
    CsXmlDocPtr second(*first);
    delete first;
    EXPECT_EQ(1, LiveDocuments());
    EXPECT_EQ(1, second->GetRefCount());
    second = CsXmlDocPtr(nullptr);
    EXPECT_EQ(nullptr, second.Ptr());
    EXPECT_EQ(0, LiveDocuments());
}

TEST(CsXmlNodePtrTest, ConversionsShareTheObject)
{
    CsXmlDocPtr doc = LoadedDocument();
    CsXmlNodePtr empty;
    EXPECT_EQ(nullptr, empty.Ptr());

    CsXmlNodePtr root = doc->GetDocumentRootElement();
    ASSERT_NE(nullptr, root.Ptr());
    ASSERT_EQ(CsXmlNodeTypes::ELEMENT, root->GetNodeType());
    CsXmlElementPtr element(root);
    EXPECT_EQ(root.Ptr(), static_cast<CsXmlNode*>(element.Ptr()));
    EXPECT_EQ(2, root->GetRefCount());
    CsXmlElementPtr movedElement(std::move(element));
    EXPECT_EQ(3, root->GetRefCount());

    CsXmlNodePtr attributeNode = root->SelectNode("@a");
    ASSERT_NE(nullptr, attributeNode.Ptr());
    ASSERT_EQ(CsXmlNodeTypes::ATTRIBUTE, attributeNode->GetNodeType());
    CsXmlAttributePtr attribute(attributeNode);
    EXPECT_EQ(attributeNode.Ptr(), static_cast<CsXmlNode*>(attribute.Ptr()));
    EXPECT_EQ(2, attributeNode->GetRefCount());

    CsXmlNodePtr docNode(doc.Ptr());
    CsXmlDocPtr again(docNode);
    EXPECT_EQ(doc.Ptr(), again.Ptr());

    // Converting an empty node handle gives an empty handle.
    EXPECT_EQ(nullptr, CsXmlElementPtr(empty).Ptr());
    EXPECT_EQ(nullptr, CsXmlAttributePtr(empty).Ptr());
}

TEST(CsXmlNodeListTest, EmptyList)
{
    CsXmlNodeList list;
    EXPECT_EQ(nullptr, list.GetFirstNode().Ptr());
    EXPECT_EQ(nullptr, list.GetLastNode().Ptr());
    bool raised = false;
    try
    {
        list.GetNode(0);
    }
    catch (CInvalidArgException* e)
    {
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
}

TEST(CsXmlNodeListTest, AccessAndReferences)
{
    CsXmlDocPtr doc = LoadedDocument();
    CsXmlNodePtr root = doc->GetDocumentRootElement();
    ASSERT_NE(nullptr, root.Ptr());
    {
        CsXmlNodeList one;
        one.Add(root);
        EXPECT_EQ(2, root->GetRefCount());
        EXPECT_EQ(root.Ptr(), one.GetNode(0).Ptr());
        EXPECT_EQ(root.Ptr(), one.GetFirstNode().Ptr());
        EXPECT_EQ(root.Ptr(), one.GetLastNode().Ptr());
        EXPECT_EQ(2, root->GetRefCount());

        CsXmlNodeList copy(one);
        EXPECT_EQ(3, root->GetRefCount());
        CsXmlNodeList moved(std::move(copy));
        EXPECT_EQ(3, root->GetRefCount());
        for (int index : {-1, 1})
        {
            bool raised = false;
            try
            {
                one.GetNode(index);
            }
            catch (CInvalidArgException* e)
            {
                raised = true;
                e->Delete();
            }
            EXPECT_TRUE(raised) << index;
        }
    }
    // Destroying the lists released their references.
    EXPECT_EQ(1, root->GetRefCount());

    CsXmlNodeList selected = doc->SelectNodes("//e");
    ASSERT_EQ(3, selected.GetCount());
    CsXmlNode* last = selected.GetLastNode().Ptr();
    EXPECT_EQ(1, last->GetRefCount());
    selected.Clear();
    EXPECT_EQ(0, selected.GetCount());
}

TEST(CsXmlNodeListTest, HandlesCompareByObject)
{
    CsXmlDocPtr doc = LoadedDocument();
    CsXmlNodeList nodes = doc->SelectNodes("//e");
    ASSERT_EQ(3, nodes.GetCount());
    CsXmlNodeList list;
    list.Add(nodes[2]);
    list.Add(nodes[0]);
    list.Add(nodes[2]);
    list.Add(nodes[1]);

    EXPECT_EQ(0, list.IndexOf(nodes[2]));
    EXPECT_EQ(2, list.LastIndexOf(nodes[2]));
    EXPECT_EQ(3, list.Distinct().GetCount());
    list.Sort();
    for (int i = 1; i < list.GetCount(); ++i)
    {
        EXPECT_LE(reinterpret_cast<std::uintptr_t>(list[i - 1].Ptr()), reinterpret_cast<std::uintptr_t>(list[i].Ptr()));
    }
    // Another object over the same libxml2 node is another entry.
    CsXmlNodeList again = doc->SelectNodes("//e[1]");
    ASSERT_EQ(1, again.GetCount());
    EXPECT_FALSE(list.Contains(again[0]));
}
