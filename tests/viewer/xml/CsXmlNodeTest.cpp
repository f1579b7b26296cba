// SPDX-License-Identifier: MIT
#include "XmlTestSupport.h"
#include "viewer/xml/CsXmlAttribute.h"
#include "viewer/xml/CsXmlElement.h"
#include "viewer/xml/CsXmlNamedNodeMap.h"
#include "viewer/xml/CsXmlText.h"

using namespace CsXml;

namespace
{
// Checks reading, selecting and changing an XML tree through node objects. The tests load this
// sheet or a short literal, or build a tree in an empty document, then compare names, texts and
// child counts; a refused call is checked by the code that CodeOf takes from the thrown exception.
// Each test makes its own document, so their order does not matter. The sheet mixes comments, a
// processing instruction, a CDATA section, a default and a prefixed namespace and one group
// without an id, and the expected counts depend on that mix.
const char* const Sheet = R"(<?xml version="1.0"?>
<!-- icons -->
<svg xmlns="http://www.w3.org/2000/svg" xmlns:x="urn:extra" width="64" height="16">
  <!-- first cell -->
  <g id="open"><rect width="16" height="16"/></g>
  <?render fast?>
  <g id="save"><![CDATA[a < b]]></g>
  <g><title>no id</title></g>
  <x:meta x:kind="strip">text</x:meta>
</svg>)";
} // namespace

TEST(CsXmlNodeTest, NavigatesPastCommentsAndProcessingInstructions)
{
    auto doc = LoadDocument(Sheet);
    auto root = doc->GetDocumentElement();
    EXPECT_EQ(root->GetTagName(), "svg");

    // The comment and the processing instruction among the children are passed over, not an error.
    const CsXmlNodeList children = root->GetChildNodes();
    // Three g elements and x:meta make four: the line breaks and indents between them are not
    // counted as text children either.
    ASSERT_EQ(children.GetSize(), 4);
    EXPECT_EQ(children[0]->GetNodeName(), "g");
    EXPECT_EQ(children[3]->GetNodeName(), "x:meta");
    EXPECT_EQ(root->GetFirstChild()->GetNodeName(), "g");
    // The step from the first g to the second crosses the processing instruction; the next line
    // crosses it backwards.
    EXPECT_EQ(children[0]->GetNextSibling()->AsElement()->GetAttribute("id"), "save");
    EXPECT_EQ(children[1]->GetPreviousSibling()->AsElement()->GetAttribute("id"), "open");
    EXPECT_FALSE(children[3]->GetNextSibling());
    EXPECT_FALSE(doc->GetParentNode());
    // The comment ahead of the root is skipped at document level too, so the root element comes
    // first.
    EXPECT_EQ(doc->GetFirstChild()->GetNodeKind(), NodeKindElement);

    // A CDATA section is text.
    auto cdata = children[1]->GetFirstChild();
    ASSERT_TRUE(cdata);
    EXPECT_EQ(cdata->GetText(), "a < b");
    EXPECT_EQ(cdata->GetNodeTypeString(), "cdatasection");
    EXPECT_EQ(children[3]->GetPrefix(), "x");
    EXPECT_EQ(children[3]->GetNamespaceURI(), "urn:extra");
    EXPECT_EQ(root->GetNamespaceURI(), "http://www.w3.org/2000/svg");
}

TEST(CsXmlNodeTest, SelectsWithTheDocumentsSelectionPrefixes)
{
    auto doc = CreateDocument();
    doc->SetProperty("ProhibitDTD", FALSE);
    // Selection prefixes need not match the sheet's own: svgns stands for its default namespace
    // and e for the one it calls x. They are added before LoadXml and still hold after it.
    doc->AddSelectionNamespace("svgns", "http://www.w3.org/2000/svg");
    doc->AddSelectionNamespace("e", "urn:extra");
    doc->LoadXml(Sheet);

    const CsXmlNodeList groups = doc->SelectNodes("/svgns:svg/svgns:g");
    ASSERT_EQ(groups.GetSize(), 3);
    CString id;
    EXPECT_TRUE(groups[0]->TryGetString("@id", id));
    EXPECT_EQ(id, "open");
    // The third g has no id, so the call answers FALSE and id still holds "open" from the first
    // group.
    EXPECT_FALSE(groups[2]->TryGetString("@id", id));
    EXPECT_EQ(id, "open");

    EXPECT_EQ(doc->SelectSingleNode("//e:meta/@e:kind")->GetNodeKind(), NodeKindAttribute);
    // The path does match, but it finds an attribute, so asking for an element gives an empty
    // pointer and no exception.
    EXPECT_FALSE(doc->SelectSingleElement("//e:meta/@e:kind"));
    EXPECT_EQ(doc->SelectSingleElement("//e:meta")->GetText(), "text");
    EXPECT_FALSE(doc->SelectSingleNode("//svgns:missing"));
    EXPECT_EQ(doc->SelectNodes("//svgns:missing").GetSize(), 0);
    // Matches the classes do not wrap are passed over.
    EXPECT_EQ(doc->SelectNodes("//comment()").GetSize(), 0);
    EXPECT_FALSE(doc->SelectSingleNode("//processing-instruction()"));
    // Without the prefix the expression cannot be evaluated; a broken one neither.
    EXPECT_EQ(CodeOf([&] { doc->SelectNodes("//unknown:g"); }), 57);
    EXPECT_EQ(CodeOf([&] { doc->SelectSingleNode("//svgns:g["); }), 9);
    // This expression is well formed but yields a number, not nodes. The three failing calls use
    // three different methods, so 57, 9 and 67 need not mean one code per cause.
    EXPECT_EQ(CodeOf([&] { doc->SelectSingleElement("count(//svgns:g)"); }), 67);
}

TEST(CsXmlNodeTest, BuildsAndChangesTrees)
{
    auto doc = CreateDocument();
    auto root = doc->AppendChildElement("list");
    // A document holds one root element, so a second is refused and "list" stays the root.
    EXPECT_EQ(CodeOf([&] { doc->AppendChildElement("second"); }), 14);
    auto a = root->AppendChildElement("a", 5);
    auto c = root->AppendChildElement("c", CString("three"));
    auto b = doc->CreateElement("b");
    EXPECT_EQ(root->InsertBefore(b, c)->GetNodeName(), "b");
    auto d = doc->CreateElement("d");
    // With no reference node the child goes to the end, giving a, b, c, d. The empty text appended
    // next adds no node, so the count is four.
    root->InsertBefore(d, nullptr);
    root->AppendText("");
    EXPECT_EQ(root->GetChildNodes().GetSize(), 4);

    // The replaced child stays usable outside the tree.
    auto e = doc->CreateElement("e");
    // The new child is passed first and the old one second; the old one is returned and the order
    // becomes e, b, c, d.
    auto old = root->ReplaceChild(e, a);
    EXPECT_EQ(old->GetText(), "5");
    EXPECT_FALSE(old->GetParentNode());
    EXPECT_EQ(root->GetFirstChild()->GetNodeName(), "e");
    auto removed = root->RemoveChild(c);
    EXPECT_EQ(removed->GetText(), "three");
    // c still refers to the node just taken out, which is no longer a child of root, so a second
    // removal fails.
    EXPECT_EQ(CodeOf([&] { root->RemoveChild(c); }), 52);
    EXPECT_EQ(CodeOf([&] { root->AppendChild(root); }), 8);
    // A removed node can be put back; it goes to the end, so the order is now e, b, d, c.
    root->AppendChild(removed);
    EXPECT_EQ(root->GetLastChild()->GetNodeName(), "c");

    // Attributes by name and as nodes.
    root->SetAttribute("n", CString("1"));
    root->SetAttribute("n", CString("2"));
    EXPECT_EQ(root->GetAttribute("n"), "2");
    auto attr = doc->CreateAttribute("n");
    attr->SetText("3");
    // An attribute node whose name is taken replaces the old one and hands it back, so "2" is
    // returned, "3" is read and the count stays one.
    auto replaced = root->SetAttributeNode(attr);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->GetText(), "2");
    EXPECT_EQ(root->GetAttribute("n"), "3");
    EXPECT_EQ(root->GetAttributes().GetLength(), 1);
    EXPECT_EQ(root->GetAttributes().GetNamedItem("n")->GetText(), "3");
    root->RemoveAttribute("n");
    EXPECT_FALSE(root->GetAttributeNode("n"));
    // For a missing attribute the node lookup above gives an empty pointer, while reading the text
    // by name throws.
    EXPECT_EQ(CodeOf([&] { root->GetAttribute("n"); }), 20);
    EXPECT_EQ(attr->GetName(), "n");

    // SetText drops control characters but keeps tabs and line breaks.
    root->SetText(CString("a\fb\x1B"
                          "c\td\n"));
    EXPECT_EQ(root->GetText(), "abc\td\n");
    // SetText put one text node in place of the four child elements. e was among them and can
    // still be read below, outside the tree.
    EXPECT_EQ(root->GetChildNodes().GetSize(), 1);
    EXPECT_EQ(e->GetText(), "");
    EXPECT_EQ(doc->GetElementsByTagName("list").GetSize(), 1);

    auto clone = doc->CloneNode(TRUE);
    EXPECT_EQ(clone->GetXml(), doc->GetXml());
}

TEST(CsXmlNodeTest, AttributesIncludeNamespaceDeclarations)
{
    auto doc = LoadDocument(Sheet);
    auto root = doc->GetDocumentElement();
    {
        // The inner scope ends the map's life before the checks on declarations that must outlive
        // it.
        CsXmlNamedNodeMap attributes = root->GetAttributes();
        ASSERT_EQ(attributes.GetLength(), 4);
        // Declarations first, then the other attributes, each in document order.
        const char* const names[] = {"xmlns", "xmlns:x", "width", "height"};
        const char* const texts[] = {"http://www.w3.org/2000/svg", "urn:extra", "64", "16"};
        for (long i = 0; i < 4; ++i)
        {
            auto item = attributes.GetItem(i);
            ASSERT_TRUE(item) << i;
            EXPECT_EQ(item->GetNodeKind(), NodeKindAttribute) << i;
            EXPECT_EQ(item->GetNodeName(), names[i]) << i;
            EXPECT_EQ(item->GetText(), texts[i]) << i;
        }
        // An index past the end or below zero gives an empty pointer, not an exception.
        EXPECT_FALSE(attributes.GetItem(4));
        EXPECT_FALSE(attributes.GetItem(-1));
        EXPECT_EQ(attributes.GetNamedItem("xmlns:x")->GetText(), "urn:extra");
        EXPECT_EQ(attributes.GetNamedItem("xmlns")->GetText(), "http://www.w3.org/2000/svg");
    }
    // An element declaring nothing shows only its attributes (a prefixed one by its qualified name);
    // asking again gives the same declarations, and they outlive the map.
    auto meta = root->SelectSingleElement("//*[local-name()='meta']");
    // The path tests local-name() because no selection prefix is registered on this document.
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->GetAttributes().GetLength(), 1);
    EXPECT_EQ(meta->GetAttributes().GetItem(0)->GetNodeName(), "x:kind");
    auto declaration = root->GetAttributes().GetItem(1);
    EXPECT_EQ(root->GetAttributes().GetItem(1)->GetComNode(), declaration->GetComNode());
    // The maps were temporaries and are gone; with doc and root released, only meta and
    // declaration still refer to the tree.
    doc.reset();
    root.reset();
    EXPECT_EQ(declaration->GetText(), "urn:extra");
}

TEST(CsXmlNodeTest, NodesKeepTheirDocumentAlive)
{
    // Both pointers are declared outside the block so that they outlive doc.
    std::shared_ptr<CsXmlNode> kept;
    std::shared_ptr<CsXmlNode> removed;
    {
        auto doc = LoadDocument("<a><b>one</b><c>two</c></a>");
        kept = doc->SelectSingleNode("/a/b");
        // This node is detached from its parent before the reload, while kept still sits inside
        // the first tree; both cases must survive.
        removed = doc->GetDocumentElement()->RemoveChild(doc->SelectSingleNode("/a/c"));
        // A second load replaces the tree, but nodes of the first stay valid.
        doc->LoadXml("<z/>");
        EXPECT_EQ(doc->GetDocumentElement()->GetTagName(), "z");
    }
    EXPECT_EQ(kept->GetText(), "one");
    // The way up to the parent still works, so the old tree was kept whole and not just the one
    // node.
    EXPECT_EQ(kept->GetParentNode()->GetNodeName(), "a");
    EXPECT_EQ(removed->GetText(), "two");
    EXPECT_EQ(kept->GetOwnerDocument()->GetNodeKind(), NodeKindDocument);
}

TEST(CsXmlNodeTest, ReportsWrongClassesAndEmptyObjects)
{
    auto doc = LoadDocument("<a>text</a>");
    auto text = doc->GetDocumentElement()->GetFirstChild();
    EXPECT_EQ(text->GetNodeKind(), NodeKindText);
    EXPECT_EQ(CodeOf([&] { text->AsElement(); }), 13);
    auto second = doc->GetDocumentElement()->AsElement();
    // Two wrappers may stand for one element; comparing the COM nodes shows that they share it.
    EXPECT_EQ(second->GetComNode(), doc->GetDocumentElement()->GetComNode());

    // The owner document of a document is an object without a document: every call fails.
    auto none = doc->GetOwnerDocument();
    HRESULT hr = 0;
    // none can be called although it has no document: the failure arrives as an exception carrying
    // E_POINTER.
    EXPECT_EQ(CodeOf([&] { none->GetDocumentElement(); }, &hr), 27);
    EXPECT_EQ(hr, E_POINTER);
    EXPECT_EQ(CodeOf([&] { none->GetNodeName(); }), 41);
    // CodeOf returns -1 when nothing is thrown, so wrapping the text node's reference again must
    // succeed.
    EXPECT_EQ(CodeOf([&] { CsXmlNode::CreateNode(text->GetNodeRef()); }), -1);
}
