// SPDX-License-Identifier: MIT
#include "xml/CsLibXml2Layer.h"

#include "IsdocSamples.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlElement.h"
#include "xml/CsXmlNode.h"
#include "xml/CsXmlNodeTypes.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlmemory.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

namespace fs = std::filesystem;

using IsdocSamples::ScratchFolder;

namespace
{
// Lets unique_ptr release a document through xmlFreeDoc, which frees the whole tree. Raw node
// pointers taken from the document are therefore valid only as long as its holder lives.
struct DocDeleter
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocHolder = std::unique_ptr<xmlDoc, DocDeleter>;

// Takes one reference on the layer for the test's duration.
class LayerUser
{
public:
    // The result is remembered because a refused start-up takes no reference. Releasing one anyway
    // in the destructor would take it from another user of the layer.
    LayerUser() : m_bStarted(CsLibXml2Layer::InitializeLibrary() != 0) {}
    ~LayerUser()
    {
        if (m_bStarted)
        {
            CsLibXml2Layer::UninitializeLibrary();
        }
    }
    // A copy would release the same reference a second time, so copying is ruled out.
    LayerUser(const LayerUser&) = delete;
    LayerUser& operator=(const LayerUser&) = delete;

private:
    bool m_bStarted;
};

// Returns the document as text, or an empty string when saving fails. The layer expects the
// address of a document pointer, which is why the address of the parameter is passed.
std::string Serialise(xmlDoc* doc)
{
    CString text;
    if (!CsLibXml2Layer::SaveToString(&doc, text))
    {
        return std::string();
    }
    return text.Str();
}

// Parses through the layer and takes ownership of the result. The holder is empty when the text is
// refused, so callers test it before they use the tree.
DocHolder Parse(const std::string& text, int extraOptions = 0)
{
    return DocHolder(CsLibXml2Layer::ParseMemory(text.data(), text.size(), CString(), extraOptions));
}

// Marker text placed in files that must not be read; finding it in a serialised tree proves that
// such a file was loaded.
const char kSecret[] = "TOP-SECRET-4711";
} // namespace

TEST(CsLibXml2LayerTest, CountsItsUsers)
{
    // The count is shared by the whole process, so this holds only if whatever ran before gave
    // back all its references.
    ASSERT_EQ(0, CsLibXml2Layer::GetInitializationCount());
    EXPECT_EQ(1, CsLibXml2Layer::InitializeLibrary());
    // The return value tells success, not the number of users: both calls give 1 while the count
    // reaches 2.
    EXPECT_EQ(1, CsLibXml2Layer::InitializeLibrary());
    EXPECT_EQ(2, CsLibXml2Layer::GetInitializationCount());
    CsLibXml2Layer::UninitializeLibrary();
    EXPECT_EQ(1, CsLibXml2Layer::GetInitializationCount());
    CsLibXml2Layer::UninitializeLibrary();
    EXPECT_EQ(0, CsLibXml2Layer::GetInitializationCount());
    // More releases than start-ups leave the count at 0.
    CsLibXml2Layer::UninitializeLibrary();
    EXPECT_EQ(0, CsLibXml2Layer::GetInitializationCount());

    // A start-up after the clean-up works as the first one did.
    LayerUser user;
    EXPECT_EQ(1, CsLibXml2Layer::GetInitializationCount());
    DocHolder doc = Parse("<r>x</r>");
    ASSERT_TRUE(doc);
    EXPECT_NE(std::string::npos, Serialise(doc.get()).find("<r>x</r>"));
}

TEST(CsLibXml2LayerTest, DocumentsHoldTheLibrary)
{
    {
        CsXmlDocPtr first;
        CsXmlDocPtr second;
        EXPECT_EQ(2, CsLibXml2Layer::GetInitializationCount());
        // Each handle starts with its own document, and each document holds one reference on the
        // layer. The assignment drops the first document, so the count falls from 2 to 1 although
        // two handles remain.
        first = second;
        EXPECT_EQ(1, CsLibXml2Layer::GetInitializationCount());
    }
    EXPECT_EQ(0, CsLibXml2Layer::GetInitializationCount());
    CsXmlDocPtr third;
    EXPECT_EQ(1, CsLibXml2Layer::GetInitializationCount());
    // No global default opens documents to their DTDs, whatever start-up came before.
    EXPECT_EQ(0, xmlLoadExtDtdDefaultValue);
}

TEST(CsLibXml2LayerTest, StartsOnlyOnTheMainThread)
{
    // The first start-up records this thread as the main thread.
    ASSERT_EQ(1, CsLibXml2Layer::InitializeLibrary());
    CsLibXml2Layer::UninitializeLibrary();

    // The preset -1 separates a thread that never stored a result from one that was refused with
    // 0.
    int fromOtherThread = -1;
    // The count is back at 0 here, yet the start-up is refused: the recorded main thread outlives
    // the release. Joining at once makes it correct to read the captured variable on the next
    // line.
    std::thread([&fromOtherThread] { fromOtherThread = CsLibXml2Layer::InitializeLibrary(); }).join();
    EXPECT_EQ(0, fromOtherThread);
    EXPECT_EQ(0, CsLibXml2Layer::GetInitializationCount());

    EXPECT_EQ(1, CsLibXml2Layer::InitializeLibrary());
    EXPECT_EQ(1, CsLibXml2Layer::GetInitializationCount());
    // Once started, any thread only counts.
    std::thread([&fromOtherThread] { fromOtherThread = CsLibXml2Layer::InitializeLibrary(); }).join();
    EXPECT_EQ(1, fromOtherThread);
    EXPECT_EQ(2, CsLibXml2Layer::GetInitializationCount());
    // Two releases are needed, one for the start-up on this thread and one for the reference that
    // the other thread took and left behind.
    CsLibXml2Layer::UninitializeLibrary();
    CsLibXml2Layer::UninitializeLibrary();
}

TEST(CsLibXml2LayerTest, WrapsElementsAndAttributesOnly)
{
    LayerUser user;
    // The root holds one child of each kind that must not be wrapped: text, a comment, a
    // processing instruction and a CDATA section.
    DocHolder doc = Parse("<r a='1'>text<!--note--><?pi x?><![CDATA[c]]></r>");
    ASSERT_TRUE(doc);
    xmlNode* root = xmlDocGetRootElement(doc.get());
    // In libxml2 an attribute structure begins with the same fields as a node, type included, so
    // it can be passed as a node pointer and told apart by its type.
    xmlNode* attribute = reinterpret_cast<xmlNode*>(root->properties);

    CsXmlNodePtr element = CsLibXml2Layer::CreateNode(root, nullptr);
    ASSERT_TRUE(element.Ptr());
    EXPECT_EQ(CsXmlNodeTypes::ELEMENT, element->GetNodeType());
    EXPECT_EQ(1, element->GetRefCount());
    CsXmlNodePtr attr = CsLibXml2Layer::CreateNode(attribute, nullptr);
    ASSERT_TRUE(attr.Ptr());
    EXPECT_EQ(CsXmlNodeTypes::ATTRIBUTE, attr->GetNodeType());

    for (xmlNode* child = root->children; child != nullptr; child = child->next)
    {
        SCOPED_TRACE(static_cast<int>(child->type));
        EXPECT_EQ(nullptr, CsLibXml2Layer::CreateNode(child, nullptr).Ptr());
    }
    EXPECT_EQ(nullptr, CsLibXml2Layer::CreateNode(nullptr, nullptr).Ptr());
    // A document shares those leading fields too, so its type can be read, but it is neither an
    // element nor an attribute and yields an empty handle.
    EXPECT_EQ(nullptr, CsLibXml2Layer::CreateNode(reinterpret_cast<xmlNode*>(doc.get()), nullptr).Ptr());

    CsXmlElementPtr typed = CsLibXml2Layer::CreateElement(root, nullptr);
    ASSERT_TRUE(typed.Ptr());
    EXPECT_EQ(CsXmlNodeTypes::ELEMENT, typed->GetNodeType());
    // An attribute never ends up behind an element handle.
    EXPECT_EQ(nullptr, CsLibXml2Layer::CreateElement(attribute, nullptr).Ptr());
}

TEST(CsLibXml2LayerTest, MapsCharacterSetsAndCodePages)
{
    EXPECT_EQ(CsCPConverter::cpUtf8, CsLibXml2Layer::GetCodePage(XML_CHAR_ENCODING_UTF8));
    EXPECT_EQ(CsCPConverter::cpIso8859_1, CsLibXml2Layer::GetCodePage(XML_CHAR_ENCODING_8859_1));
    EXPECT_EQ(CsCPConverter::cpIso8859_2, CsLibXml2Layer::GetCodePage(XML_CHAR_ENCODING_8859_2));
    // Anything other than the three mapped character sets falls back to cpAnsi, including the
    // invalid value -1.
    for (int other : {static_cast<int>(XML_CHAR_ENCODING_NONE), static_cast<int>(XML_CHAR_ENCODING_UTF16LE),
                      static_cast<int>(XML_CHAR_ENCODING_ASCII), -1})
    {
        EXPECT_EQ(CsCPConverter::cpAnsi, CsLibXml2Layer::GetCodePage(other));
    }

    // This mapping does not mirror the one above: cpAnsi is named utf-8, and cpOem852 shares the
    // name windows-1250 with cpWindows1250, so a round trip need not return to the code page it
    // began with.
    struct Case
    {
        CsCPConverter::CodePage codePage;
        const char* name;
    } const cases[] = {
        {CsCPConverter::cpAnsi, "utf-8"},          {CsCPConverter::cpWindows1250, "windows-1250"},
        {CsCPConverter::cpOem852, "windows-1250"}, {CsCPConverter::cpIso8859_1, "8859-1"},
        {CsCPConverter::cpIso8859_2, "8859-2"},    {CsCPConverter::cpUtf8, "utf-8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.codePage);
        EXPECT_STREQ(c.name, CsLibXml2Layer::GetDocumentCharset(c.codePage).GetString());
    }
}

TEST(CsLibXml2LayerTest, SavesAndCanonicalises)
{
    LayerUser user;
    ScratchFolder folder;
    DocHolder doc = Parse("<r b='2' a='1'><!--c--><e/></r>");
    ASSERT_TRUE(doc);

    // The layer wants the address of a document pointer, and the holder only hands out its pointer
    // by value, so a local copy is needed. The holder still owns the document.
    xmlDoc* raw = doc.get();
    std::string target = folder.Write("out.xml", "previous content");
    ASSERT_EQ(1, CsLibXml2Layer::SaveToFile(&raw, target.c_str()));
    std::ifstream file(target, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Full equality also proves that nothing of the previous content is left over in the file.
    EXPECT_EQ(Serialise(doc.get()), written);
    EXPECT_NE(std::string::npos, written.find("<?xml version=\"1.0\"?>"));
    EXPECT_NE(std::string::npos, written.find("<r b=\"2\" a=\"1\"><!--c--><e/></r>"));

    // A failed save leaves what was there.
    fs::create_directory(folder.PathOf("taken"));
    // A directory already occupies the target path, so the save cannot succeed, and the directory
    // must survive the attempt.
    EXPECT_EQ(0, CsLibXml2Layer::SaveToFile(&raw, folder.PathOf("taken").c_str()));
    EXPECT_TRUE(fs::is_directory(folder.PathOf("taken")));
    EXPECT_EQ(0, CsLibXml2Layer::SaveToFile(&raw, folder.PathOf("missing/out.xml").c_str()));
    xmlDoc* none = nullptr;
    CString unchanged("unchanged");
    EXPECT_EQ(0, CsLibXml2Layer::SaveToString(&none, unchanged));
    EXPECT_STREQ("unchanged", unchanged.GetString());

    unsigned char* canonical = nullptr;
    // Unlike the saved file, the canonical form sorts the attributes, so a comes before b, writes
    // the empty element as a tag pair and has no declaration.
    ASSERT_EQ(1, CsLibXml2Layer::CanonizeXmlDoc(doc.get(), &canonical));
    ASSERT_NE(nullptr, canonical);
    EXPECT_STREQ("<r a=\"1\" b=\"2\"><!--c--><e></e></r>", reinterpret_cast<const char*>(canonical));
    // The buffer was allocated for the caller, who has to release it with xmlFree.
    xmlFree(canonical);
    // After the release the variable still holds the old address. A call without a document must
    // reset it to null, so that a caller cannot mistake it for a result.
    EXPECT_EQ(0, CsLibXml2Layer::CanonizeXmlDoc(nullptr, &canonical));
    EXPECT_EQ(nullptr, canonical);
}

TEST(CsLibXml2LayerTest, ParsesFilesAndRefusesBrokenInput)
{
    LayerUser user;
    ScratchFolder folder;
    DocHolder doc(CsLibXml2Layer::ParseFile(folder.Write("a.xml", "<a>1</a>").c_str()));
    ASSERT_TRUE(doc);
    EXPECT_STREQ("a", reinterpret_cast<const char*>(xmlDocGetRootElement(doc.get())->name));
    EXPECT_EQ(nullptr, CsLibXml2Layer::ParseFile(folder.PathOf("missing.xml").c_str()));
    EXPECT_EQ(nullptr, CsLibXml2Layer::ParseFile(folder.Write("bad.xml", "<a>").c_str()));
    EXPECT_EQ(nullptr, Parse("").get());
}

// A document that names a real file as an external entity, an external DTD or a parameter entity
// must not get that file's text into its tree, whatever options a caller adds.
TEST(CsLibXml2LayerTest, RefusesExternalEntities)
{
    LayerUser user;
    ScratchFolder folder;
    const std::string secret = folder.Write("secret.txt", kSecret);
    // The DTD carries the marker as the default value of an attribute, so loading it would show up
    // in the tree as an extra attribute on r.
    const std::string dtd = folder.Write("defaults.dtd", std::string("<!ATTLIST r leak CDATA \"") + kSecret + "\">");
    // The four routes are an entity given as a file URI, the same entity as a plain path, an
    // external DTD, and a parameter entity that pulls in that DTD.
    const std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret + "\">]><r>&x;</r>",
        "<!DOCTYPE r SYSTEM \"" + dtd + "\"><r/>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtd + "\"> %p;]><r/>",
    };
    for (const std::string& text : documents)
    {
        SCOPED_TRACE(text);
        for (int extra : {0, XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID})
        {
            DocHolder doc = Parse(text, extra);
            // A refused document is as good a result as one parsed without the file's text, so an
            // empty holder is accepted.
            if (doc)
            {
                EXPECT_EQ(std::string::npos, Serialise(doc.get()).find(kSecret));
            }
        }
        // Even a direct libxml2 parse that asks for entities meets the loader.
        DocHolder direct(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                       XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_NOERROR |
                                           XML_PARSE_NOWARNING));
        if (direct)
        {
            EXPECT_EQ(std::string::npos, Serialise(direct.get()).find(kSecret));
        }
    }

    // The fixture does leak where a caller deliberately opens local files and asks for entities.
    {
        // Local files can be opened for as long as this object lives. If the marker did not appear
        // here, its absence in the checks above would prove nothing.
        CsLibXml2Layer::LocalFileScope scope;
        const std::string& text = documents[0];
        DocHolder trusted(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                        XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        ASSERT_TRUE(trusted);
        EXPECT_NE(std::string::npos, Serialise(trusted.get()).find(kSecret));
    }

    // Through a document object as well.
    CsXmlDocPtr doc;
    // The result of Load is not checked, because both refusing the document and loading it without
    // the entity text are acceptable; only the saved text decides.
    doc->Load(CString(documents[0]), 1);
    CString text;
    doc->SaveToString(text);
    EXPECT_EQ(std::string::npos, text.Str().find(kSecret));
}

TEST(CsLibXml2LayerTest, ServesMemoryEntitiesAndLocalFilesOnlyWhenAsked)
{
    LayerUser user;
    ScratchFolder folder;
    // DTDLOAD makes libxml2 ask for the external DTD and DTDATTR adds its default attributes to
    // the tree, which makes a loaded DTD visible as attribute v.
    const int dtdOptions = XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Tells three outcomes apart: the default value when the DTD was served, an empty string when
    // the document was parsed without it, and a fixed text when there was no document at all.
    auto defaultOf = [&](const std::string& systemId)
    {
        std::string text = "<!DOCTYPE r SYSTEM \"" + systemId + "\"><r/>";
        DocHolder doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, dtdOptions));
        if (!doc)
        {
            return std::string("(no document)");
        }
        xmlChar* value = xmlGetProp(xmlDocGetRootElement(doc.get()), BAD_CAST "v");
        // xmlGetProp gives null for a missing attribute and otherwise a copy that belongs to the
        // caller, so the value is moved into a string before it is freed.
        std::string result = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return result;
    };

    const char uri[] = "velmora:/test/defaults.dtd";
    // The entity is found by its identifier, so the string registered here must be the one the
    // document uses as its system identifier.
    CsLibXml2Layer::RegisterMemoryEntity(uri, "<!ATTLIST r v CDATA \"from-memory\">");
    EXPECT_EQ("from-memory", defaultOf(uri));
    CsLibXml2Layer::UnregisterMemoryEntity(uri);
    EXPECT_EQ("", defaultOf(uri));

    const std::string local = folder.Write("local.dtd", "<!ATTLIST r v CDATA \"from-file\">");
    // The same path is tried before, inside and after a scope. Only the middle attempt may load
    // the DTD, which shows that the permission ends with the scope object.
    EXPECT_EQ("", defaultOf(local));
    {
        CsLibXml2Layer::LocalFileScope scope;
        EXPECT_EQ("from-file", defaultOf(local));
        // Never the network, even inside a scope.
        EXPECT_EQ("", defaultOf("http://127.0.0.1:9/defaults.dtd"));
    }
    EXPECT_EQ("", defaultOf(local));
}
