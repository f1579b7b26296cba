// SPDX-License-Identifier: MIT
#include "xml/CsLib2Xml.h"

#include "IsdocSamples.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlSchemaValidationException.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace IsdocSamples;

namespace
{
// The template writes three asterisks, made by the EXSLT function str:padding, in front of the
// text of /a/b. The output therefore shows both that the input was read and that EXSLT functions
// are available to the stylesheet.
const char kUppercaseXsl[] = R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:str="http://exslt.org/strings" exclude-result-prefixes="str">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html><body><p><xsl:value-of select="str:padding(3, '*')"/><xsl:value-of select="/a/b"/></p></body></html>
  </xsl:template>
</xsl:stylesheet>)x";
} // namespace

TEST(CsLib2XmlTest, IndentDocumentRewritesOneElementPerLine)
{
    ScratchFolder scratch;
    const std::string path = scratch.Write("one-line.xml", "<a><b>1</b><c x=\"y\"/></a>");
    ASSERT_EQ(1, CsLib2Xml::IndentDocument(CString(path)));
    const std::string text = ReadFile(path);
    // Searches for the indented part instead of comparing the whole file, so the check does not
    // depend on the declaration written before it.
    EXPECT_NE(std::string::npos, text.find("<a>\n  <b>1</b>\n  <c x=\"y\"/>\n</a>")) << text;

    const std::string missing = scratch.PathOf("missing.xml");
    // A failed load must not leave a new file behind, hence the check for existence after the
    // call.
    EXPECT_EQ(0, CsLib2Xml::IndentDocument(CString(missing)));
    EXPECT_FALSE(std::filesystem::exists(missing));

    const std::string broken = scratch.Write("broken.xml", "<a><b></a>");
    EXPECT_EQ(0, CsLib2Xml::IndentDocument(CString(broken)));
    EXPECT_EQ("<a><b></a>", ReadFile(broken)) << "a file that does not parse stays as it was";
}

TEST(CsLib2XmlTest, CanonizeDocumentKeepsCommentsAndDropsDeclaration)
{
    // The preset value makes it visible whether a call wrote to the output: success replaces it,
    // while the failed parse further down must leave it alone.
    CString out("unchanged");
    ASSERT_EQ(1, CsLib2Xml::CanonizeDocument(
                     CString("<?xml version=\"1.0\"?>\n<a z='1' b=\"2\"><!-- note --><e/></a>\n"), out, 0));
    EXPECT_STREQ("<a b=\"2\" z=\"1\"><!-- note --><e></e></a>", out);

    out = "unchanged";
    EXPECT_EQ(0, CsLib2Xml::CanonizeDocument(CString("<a>"), out, 0));
    EXPECT_STREQ("unchanged", out);

    // With 1 as the last argument the elements are put on indented lines, yet the result is still
    // canonical: the empty element is written as a start and end tag.
    ASSERT_EQ(1, CsLib2Xml::CanonizeDocument(CString("<a><b/></a>"), out, 1));
    EXPECT_STREQ("<a>\n  <b></b>\n</a>", out);

    ScratchFolder scratch;
    const std::string path = scratch.Write("doc.xml", "<?xml version=\"1.0\"?><a z='1' b='2'/>");
    // This overload takes a path instead of XML text and has no output argument: the canonical
    // form replaces the content of the file itself.
    ASSERT_EQ(1, CsLib2Xml::CanonizeDocument(CString(path), 0));
    EXPECT_EQ("<a b=\"2\" z=\"1\"></a>", ReadFile(path));
    EXPECT_EQ(0, CsLib2Xml::CanonizeDocument(CString(scratch.PathOf("missing.xml")), 0));
}

TEST(CsLib2XmlTest, AddGlobalNamespacePutsOnlyTheRootIntoIt)
{
    ScratchFolder scratch;
    const std::string path = scratch.Write("doc.xml", "<a><b/></a>");
    ASSERT_EQ(1, CsLib2Xml::AddGlobalNamespace(CString(path), "urn:x", ""));
    const std::string text = ReadFile(path);
    // The child is written without a declaration of its own. Anyone who reads this file again will
    // still see b in urn:x, because a default namespace applies to descendants; in the prefixed
    // case below, b stays outside urn:y.
    EXPECT_NE(std::string::npos, text.find("<a xmlns=\"urn:x\"><b/></a>")) << text;

    const std::string prefixed = scratch.Write("prefixed.xml", "<a><b/></a>");
    ASSERT_EQ(1, CsLib2Xml::AddGlobalNamespace(CString(prefixed), "urn:y", "p"));
    EXPECT_NE(std::string::npos, ReadFile(prefixed).find("<p:a xmlns:p=\"urn:y\"><b/></p:a>"));

    // The prefix is taken for another URI: the root keeps what it had and nothing is written.
    const std::string taken = scratch.Write("taken.xml", "<p:a xmlns:p=\"urn:old\"/>");
    EXPECT_EQ(0, CsLib2Xml::AddGlobalNamespace(CString(taken), "urn:new", "p"));
    EXPECT_EQ("<p:a xmlns:p=\"urn:old\"/>", ReadFile(taken));
    EXPECT_EQ(0, CsLib2Xml::AddGlobalNamespace(CString(scratch.PathOf("missing.xml")), "urn:x", ""));
}

TEST(CsLib2XmlTest, ValidatesEveryRealSampleAgainstItsVersion)
{
    for (const Sample& sample : kSamples)
    {
        SCOPED_TRACE(sample.file);
        // The schema comes from the folder of the sample's own version, so each sample is judged
        // by the rules it was written for.
        const CString xsd(ReadFile(SharedPath(std::string("schemas/") + sample.version + "/" + sample.schema)));
        ASSERT_FALSE(xsd.IsEmpty());
        ScratchFolder scratch;
        const CString path(SamplePath(sample, scratch));
        EXPECT_EQ(sample.valid ? 1 : 0, CsLib2Xml::ValidateDocument(path, xsd, 0));
        // Invalid samples are validated a second time with 1 as the last argument. That switches
        // the report from a return value of 0 to a thrown exception, which carries the line and
        // the message.
        if (!sample.valid)
        {
            try
            {
                CsLib2Xml::ValidateDocument(path, xsd, 1);
                ADD_FAILURE() << "the first error is raised";
            }
            catch (CsXmlSchemaValidationException* e)
            {
                EXPECT_EQ(105, e->m_iErrorCode);
                EXPECT_EQ(sample.errorLine, e->m_iLineNumber);
                // This is libxml2's wording for a root element that the schema does not declare,
                // so the test depends on that text.
                EXPECT_NE(-1, e->m_strMessage.Find("No matching global declaration"));
                e->Delete();
            }
        }
    }
}

TEST(CsLib2XmlTest, ValidatesSignedSampleWithImportsServedFromMemory)
{
    const std::string folder = SharedPath("schemas/6.0.1/");
    // The entities are registered under bare file names, and must be in place before the wrapper
    // schema is parsed, since its imports are resolved during that parse.
    CsLibXml2Layer::RegisterMemoryEntity("xmldsig-core-schema.xsd",
                                         CString(ReadFile(folder + "xmldsig-core-schema.xsd")));
    CsLibXml2Layer::RegisterMemoryEntity("isdoc-invoice-6.0.1.xsd",
                                         CString(ReadFile(folder + "isdoc-invoice-6.0.1.xsd")));
    const CString wrapper(ReadFile(folder + "isdoc-invoice-dsig-6.0.1.xsd"));
    EXPECT_EQ(
        1, CsLib2Xml::ValidateDocument(CString(SharedPath("samples/dsig-demo_priklad-podepsany.isdoc")), wrapper, 0));
    // Removing the entries sets up the second half of the test and also keeps them from staying
    // registered for tests that run later.
    CsLibXml2Layer::UnregisterMemoryEntity("xmldsig-core-schema.xsd");
    CsLibXml2Layer::UnregisterMemoryEntity("isdoc-invoice-6.0.1.xsd");
    // Without them the imports are refused (never read from the working folder or the network), so the
    // schema does not parse.
    EXPECT_EQ(
        0, CsLib2Xml::ValidateDocument(CString(SharedPath("samples/dsig-demo_priklad-podepsany.isdoc")), wrapper, 0));
}

TEST(CsLib2XmlTest, ValidateDocumentNeverAddsDefaultsAndReportsSchemaFailures)
{
    ScratchFolder scratch;
    const std::string path = scratch.Write("doc.xml", "<root><n>1</n></root>");
    EXPECT_EQ(1, CsLib2Xml::ValidateDocument(CString(path), kDefaultsSchema, 1));
    // Successful validation must leave the file exactly as it was, so nothing that the schema
    // implies may be written into it.
    EXPECT_EQ("<root><n>1</n></root>", ReadFile(path));

    const std::string invalid = scratch.Write("invalid.xml", "<root>\n<n>x</n>\n<n>y</n></root>");
    try
    {
        CsLib2Xml::ValidateDocument(CString(invalid), kDefaultsSchema, 1);
        ADD_FAILURE() << "the first error is raised";
    }
    catch (CsXmlSchemaValidationException* e)
    {
        EXPECT_EQ(2, e->m_iLineNumber);
        e->Delete();
    }
    // A broken XSD and a file that does not load are errors of their own, raised as the first error.
    struct Case
    {
        const char* name;
        std::string file;
        const char* xsd;
        int code;
    };
    // Each row pairs a file with a schema so that just one of them is at fault. The last file
    // declares no encoding, so it is read as UTF-8, where the byte F8 cannot start a character.
    const Case cases[] = {
        {"broken schema", path, "<xs:schema", XmlExceptionCodes::XSD_SCHEMA_NOT_PARSED},
        {"missing file", scratch.PathOf("missing.xml"), kDefaultsSchema, XmlExceptionCodes::LOAD_FAILED},
        {"malformed file", scratch.Write("bad.xml", "<root>"), kDefaultsSchema,
         XmlExceptionCodes::XML_FILE_PARSE_FAILED},
        // libxml2's own message would quote the bytes that are not UTF-8.
        {"file not in UTF-8", scratch.Write("cp1250.xml", "<?xml version=\"1.0\"?>\n<root>P\xF8\xEDli\x9A</root>"),
         kDefaultsSchema, XmlExceptionCodes::XML_FILE_PARSE_FAILED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every row runs in both modes: with 0 the failure is only a return value, with 1 the same
        // failure must arrive as an exception with its own code.
        EXPECT_EQ(0, CsLib2Xml::ValidateDocument(CString(c.file.c_str()), c.xsd, 0));
        try
        {
            CsLib2Xml::ValidateDocument(CString(c.file.c_str()), c.xsd, 1);
            ADD_FAILURE() << "the reason is raised";
        }
        catch (CsXmlSchemaValidationException* e)
        {
            EXPECT_EQ(c.code, e->m_iErrorCode);
            EXPECT_FALSE(e->m_strMessage.IsEmpty());
            // The message must not repeat document content: root is the element name in these
            // files, while 0x and Bytes belong to the way libxml2 lists offending bytes.
            for (const char* quoted : {"root", "0x", "Bytes"})
            {
                EXPECT_EQ(-1, e->m_strMessage.Find(quoted)) << e->m_strMessage.GetString();
            }
            e->Delete();
        }
    }
}

TEST(CsLib2XmlTest, XsltTransformWritesResultFileWithExslt)
{
    ScratchFolder scratch;
    const std::string xml = scratch.Write("in.xml", "<a><b>text</b></a>");
    const std::string xsl = scratch.Write("t.xsl", kUppercaseXsl);
    const std::string out = scratch.PathOf("out.html");
    ASSERT_EQ(1, CsLib2Xml::XsltTransform(CString(xml), CString(xsl), CString(out)));
    EXPECT_NE(std::string::npos, ReadFile(out).find("<p>***text</p>")) << ReadFile(out);

    // Either input may be the missing one, the stylesheet or the document. Both calls share one
    // output path, so a single check at the end proves that neither of them created it.
    const std::string none = scratch.PathOf("none.html");
    EXPECT_EQ(0, CsLib2Xml::XsltTransform(CString(xml), CString(scratch.PathOf("missing.xsl")), CString(none)));
    EXPECT_EQ(0, CsLib2Xml::XsltTransform(CString(scratch.PathOf("missing.xml")), CString(xsl), CString(none)));
    EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(CsLib2XmlTest, ValidatesPackageManifest)
{
    ScratchFolder scratch;
    const std::string manifest = scratch.Write(
        "manifest.xml", ReadZipEntry(SharedPath("samples/node-isdoc-pdf_test000.isdocx"), "manifest.xml"));
    // One manifest, taken out of a real package, has to satisfy the manifest schemas of both
    // versions. The last argument is 1, so a mismatch would surface as an exception with its
    // reason and not just as 0.
    for (const char* version : {"6.0.1", "6.0.2"})
    {
        SCOPED_TRACE(version);
        const CString xsd(
            ReadFile(SharedPath(std::string("schemas/") + version + "/isdoc-manifest-" + version + ".xsd")));
        EXPECT_EQ(1, CsLib2Xml::ValidateDocument(CString(manifest), xsd, 1));
    }
}
