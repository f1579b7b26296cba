// SPDX-License-Identifier: MIT
#include "../common/StderrCapture.h"
#include "IsdocSamples.h"
#include "XsltHold.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlSchemaValidationException.h"
#include "xml/CsXsltStop.h"

#include <gtest/gtest.h>
#include <libxml/encoding.h>
#include <libxslt/documents.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace IsdocSamples;

namespace
{
// Valid for <root><n>..</n></root> only when n is below 10.
const char kSmallSchema[] = R"x(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="root">
    <xs:complexType>
      <xs:sequence><xs:element name="n" maxOccurs="unbounded">
        <xs:simpleType><xs:restriction base="xs:int"><xs:maxExclusive value="10"/></xs:restriction></xs:simpleType>
      </xs:element></xs:sequence>
    </xs:complexType>
  </xs:element>
</xs:schema>)x";

// The plain schema's name comes from the sample itself; the signature wrapper's name is built from
// the version, and sample.schema is then ignored. For version 6.0.2 with dsig the result is
// schemas/6.0.2/isdoc-invoice-dsig-6.0.2.xsd under the shared folder.
std::string SchemaPath(const Sample& sample, bool dsig)
{
    std::string name = sample.schema;
    if (dsig)
    {
        // isdoc-invoice-X.xsd -> isdoc-invoice-dsig-X.xsd; 5.1 names its wrapper isdoc-invoice-5.1-dsig.xsd.
        name = std::string(sample.version) == "5.1" ? "isdoc-invoice-5.1-dsig.xsd"
                                                    : "isdoc-invoice-dsig-" + std::string(sample.version) + ".xsd";
    }
    return SharedPath(std::string("schemas/") + sample.version + "/" + name);
}

// Hands back Load's own result: 1 for a loaded document, 0 when schemas registered beforehand
// reject it. A test that wants to load an invalid document first and validate it later must
// therefore add its schemas after this call.
int LoadText(CsXmlDocPtr& doc, const std::string& text)
{
    return doc->Load(CString(text), 1);
}

// A report of rows of cells, as an invoice page is; its cells come from an included stylesheet, so that every
// transformation goes through the stylesheet loader.
std::string WriteRowsStylesheet(const ScratchFolder& scratch)
{
    // For <i>3</i> as the third row the cells are 3, "3 y", 3.63, 3, 1 and 1.000. The tests look
    // for a cell holding the bare row number, which the first and fourth columns give, so a change
    // to these columns must keep one of them unformatted.
    scratch.Write("cells.xsl", R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="i">
    <tr>
      <td><xsl:value-of select="position()"/></td>
      <td><xsl:value-of select="translate(normalize-space(concat(' ', ., ' x ')), 'x', 'y')"/></td>
      <td><xsl:value-of select="format-number(. * 1.21, '#,##0.00')"/></td>
      <td><xsl:value-of select="substring-before(concat(., '.'), '.')"/></td>
      <td><xsl:value-of select="string-length(normalize-space(.))"/></td>
      <td><xsl:value-of select="format-number(. div 3, '0.000')"/></td>
    </tr>
  </xsl:template>
</xsl:stylesheet>)x");
    // The include is relative, so cells.xsl has to lie in the same scratch folder as the
    // stylesheet whose path is returned.
    return scratch.Write("rows.xsl", R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="cells.xsl"/>
  <xsl:output method="xml" omit-xml-declaration="yes"/>
  <xsl:template match="/"><table><xsl:apply-templates select="a/i"/></table></xsl:template>
</xsl:stylesheet>)x");
}

// The rows stylesheet with hold(row) before every row and hold(0) as its last instruction, so that a test knows where
// the transformation stands.
std::string WriteHeldRowsStylesheet(const ScratchFolder& scratch)
{
    // Called for its side effect of writing cells.xsl, which the import below needs; the returned
    // path of rows.xsl is not used here.
    WriteRowsStylesheet(scratch);
    // This has to be an import, not an include: xsl:apply-imports looks for templates of lower
    // import precedence, and an included match="i" would have the same precedence as the one here
    // and would not be found. Because hold(position()) comes before apply-imports, a hook called
    // with row 2 runs when row 1 has its cells and row 2 has none yet.
    return scratch.Write("held-rows.xsl", R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:t="urn:velmora:test">
  <xsl:import href="cells.xsl"/>
  <xsl:output method="xml" omit-xml-declaration="yes"/>
  <xsl:template match="i">
    <xsl:value-of select="t:hold(position())"/>
    <xsl:apply-imports/>
  </xsl:template>
  <xsl:template match="/">
    <table><xsl:apply-templates select="a/i"/></table>
    <xsl:value-of select="t:hold(0)"/>
  </xsl:template>
</xsl:stylesheet>)x");
}

// RowsDocument(3) gives <a><i>1</i><i>2</i><i>3</i></a>. There is no white space between the rows,
// and each value equals its position, so a result can be searched for a row by its number.
std::string RowsDocument(int rows)
{
    std::string xml = "<a>";
    for (int row = 1; row <= rows; ++row)
    {
        xml += "<i>" + std::to_string(row) + "</i>";
    }
    return xml + "</a>";
}

// A fixed point inside the writing of a result: libxml2 hands each block of output to the encoding's converter just
// before the block reaches the file or the text. While the scope lives, output in UTF-8 goes through a converter that
// copies the bytes and first calls the hook with the block's number (from 1) on the writing thread.
class OutputBlocks
{
public:
    // The hook and the counter are set before the alias, because from the alias on a lookup of
    // UTF-8 finds this converter and output may call the hook. The counter restarts at 0 so that
    // each scope numbers its blocks from 1.
    explicit OutputBlocks(std::function<void(int)> hook)
    {
        // Creating the handler also registers it with libxml2 under Name, so it is made once for
        // the process and later scopes reuse it. Copy is given as the input side, which means that
        // reading a document through this converter does not count blocks or call the hook.
        static const xmlCharEncodingHandlerPtr handler = xmlNewCharEncodingHandler(Name, Copy, CopyOut);
        EXPECT_NE(nullptr, handler);
        Hook() = std::move(hook);
        Count() = 0;
        xmlAddEncodingAlias(Name, "UTF-8");
    }
    // The reverse of the constructor: the alias goes first, so that new lookups of UTF-8 get
    // libxml2's own handling again before the hook is emptied.
    ~OutputBlocks()
    {
        xmlDelEncodingAlias("UTF-8");
        Hook() = nullptr;
    }
    OutputBlocks(const OutputBlocks&) = delete;
    OutputBlocks& operator=(const OutputBlocks&) = delete;

private:
    static constexpr const char* Name = "VELMORA-TEST-BLOCKS";

    // libxml2 calls the converter through a plain function pointer with no user data, so the hook
    // and the counter are static and shared by all objects of this class. Scopes must therefore
    // not overlap: a second one would replace the first one's hook, and whichever ended first
    // would clear it for both.
    static std::function<void(int)>& Hook()
    {
        static std::function<void(int)> hook;
        return hook;
    }
    // Raised on the writing thread without a lock, so output on two threads at once must not go
    // through the converter during a scope.
    static int& Count()
    {
        static int count = 0;
        return count;
    }
    // Both lengths work in two directions: on entry they give the room in out and the bytes in in,
    // on return the bytes written and the bytes consumed. With room for 4 and 10 bytes waiting,
    // both come back as 4 and the caller still has 6 to offer.
    static int Copy(unsigned char* out, int* outLength, const unsigned char* in, int* inLength)
    {
        // libxml2 calls an encoder with null input to let it write any opening bytes. A plain copy
        // has none, and memcpy must not see the null pointer.
        if (in == nullptr)
        {
            *outLength = 0;
            *inLength = 0;
            return 0;
        }
        const int length = std::min(*outLength, *inLength);
        std::memcpy(out, in, static_cast<std::size_t>(length));
        *outLength = length;
        *inLength = length;
        return length;
    }
    // The hook runs before the copy, so whatever it does happens while this block has not yet been
    // passed on. Calls with null or empty input carry no output and are left out of the numbering.
    static int CopyOut(unsigned char* out, int* outLength, const unsigned char* in, int* inLength)
    {
        if (in != nullptr && *inLength > 0 && Hook())
        {
            Hook()(++Count());
        }
        return Copy(out, outLength, in, inLength);
    }
};
} // namespace

// Each sample is checked twice, read by path and passed as text, and both ways must give the same
// records. An invalid sample is expected to fail with a single error, 105, at the known line,
// because its root element has no global declaration in the schema.
TEST(CsXmlDocValidationTest, EveryRealSampleFromFileAndFromMemory)
{
    for (const Sample& sample : kSamples)
    {
        for (bool fromMemory : {false, true})
        {
            SCOPED_TRACE(std::string(sample.file) + (fromMemory ? " from memory" : " from file"));
            ScratchFolder scratch;
            const std::string path = SamplePath(sample, scratch);
            CsXmlDocPtr doc;
            // The schema is registered before the document is loaded, so Load validates as part of
            // loading; its result and the records below are those of the schema check, without a
            // separate call of Validate.
            doc->AddXsdSchema(CString(ReadFile(SchemaPath(sample, false))));
            int loaded = 0;
            if (fromMemory)
            {
                loaded = LoadText(doc, SampleText(sample));
            }
            else
            {
                doc->SetXmlFilePath(CString(path));
                loaded = doc->Load();
            }
            EXPECT_EQ(sample.valid ? 1 : 0, loaded);
            const CsList<CsXmlSchemaValidationException> errors = doc->GetLastValidationExceptions();
            if (sample.valid)
            {
                EXPECT_EQ(0, errors.GetCount());
            }
            else
            {
                ASSERT_EQ(1, errors.GetCount());
                EXPECT_EQ(sample.errorLine, errors[0].m_iLineNumber);
                EXPECT_EQ(105, errors[0].m_iErrorCode);
                EXPECT_NE(-1, errors[0].m_strMessage.Find("No matching global declaration"));
            }
        }
    }
}

// The wrapper schema is registered by its path and not as text, which gives the parser a base
// folder from which to resolve the schemas it imports. An import that could not be resolved would
// show as a failed load of a valid sample.
TEST(CsXmlDocValidationTest, SignatureSchemasImportFromTheirOwnFolder)
{
    for (const Sample& sample : kSamples)
    {
        SCOPED_TRACE(sample.file);
        ScratchFolder scratch;
        CsXmlDocPtr doc;
        doc->AddXsdFilePath(CString(SchemaPath(sample, true)));
        doc->SetXmlFilePath(CString(SamplePath(sample, scratch)));
        EXPECT_EQ(sample.valid ? 1 : 0, doc->Load());
        EXPECT_EQ(sample.valid ? 0 : 1, doc->GetLastValidationExceptions().GetCount());
    }
}

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again and the loop ends. The searched text must not be empty: an empty
// string is found at each position and the loop would run for ever.
static void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    {
        text.replace(at, from.size(), to);
    }
}

// Three values are spoiled in a valid invoice, and all three must be reported in document order,
// which shows that validation goes on after the first error.
TEST(CsXmlDocValidationTest, CollectsEveryErrorWithItsLine)
{
    std::string text = ReadFile(SharedPath("samples/isdoc4j_minimal-invoice.isdoc"));
    // The replacements add and remove no line breaks, so the errors keep the line numbers that
    // these elements have in the sample file. The date is wrong in its form: xs:date takes
    // 2026-01-31, not 31.1.2026.
    ReplaceAll(text, "<IssueDate>2026-01-31", "<IssueDate>31.1.2026");
    // The following line is part of the searched text so that a VATApplicable element standing
    // before some other element keeps its value; changing more of them would raise the number of
    // errors above three.
    ReplaceAll(text, "<VATApplicable>false</VATApplicable>\n    <Elec",
               "<VATApplicable>maybe</VATApplicable>\n    <Elec");
    ReplaceAll(text, "<CurrRate>1", "<CurrRate>x");
    CsXmlDocPtr doc;
    doc->AddXsdFilePath(CString(SharedPath("schemas/6.0.2/isdoc-invoice-6.0.2.xsd")));
    EXPECT_EQ(0, LoadText(doc, text));
    // This list is kept apart from the document: the comparison with errors[0] further down comes
    // after Validate(1) has emptied the document's own list.
    const CsList<CsXmlSchemaValidationException> errors = doc->GetLastValidationExceptions();
    ASSERT_EQ(3, errors.GetCount());
    const int lines[] = {15, 16, 19};
    const char* values[] = {"'31.1.2026'", "'maybe'", "'x'"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(lines[i], errors[i].m_iLineNumber);
        EXPECT_NE(-1, errors[i].m_strMessage.Find(values[i])) << errors[i].m_strMessage.GetString();
    }

    // Raised instead of collected: the first record, and the document's own list stays empty.
    try
    {
        // The argument 1 asks for the first error to be thrown, where the call without it returns
        // 0 and fills the list.
        doc->Validate(1);
        ADD_FAILURE() << "the first error is raised";
    }
    catch (CsXmlSchemaValidationException* e)
    {
        EXPECT_EQ(105, e->m_iErrorCode);
        EXPECT_EQ(15, e->m_iLineNumber);
        EXPECT_STREQ(errors[0].m_strMessage, e->m_strMessage);
        // The exception is thrown as a pointer, so the handler that ends it also has to release
        // it.
        e->Delete();
    }
    EXPECT_EQ(0, doc->GetLastValidationExceptions().GetCount());
}

// A schema processor may fill in default attributes while validating. The document is validated
// twice here, in Load and in Validate, and the saved text must still lack the attribute that the
// schema declares with a default.
TEST(CsXmlDocValidationTest, ValidationNeverChangesTheDocument)
{
    CsXmlDocPtr doc;
    // Without indentation the saved elements stay on one line, so the unbroken string searched for
    // below can be found.
    doc->SetIndent(0);
    doc->AddXsdSchema(kDefaultsSchema);
    ASSERT_EQ(1, LoadText(doc, "<root><n>1</n></root>"));
    ASSERT_EQ(1, doc->Validate());
    CString saved;
    ASSERT_EQ(1, doc->SaveToString(saved));
    EXPECT_EQ(-1, saved.Find("kind")) << "the schema's default attribute must not enter the tree";
    EXPECT_NE(-1, saved.Find("<root><n>1</n></root>"));
}

// Each case registers its files and then its texts, and states how many errors are left and what
// the first one says. The combined cases use documents that break the small schema twice, so the
// count of 2 tells whether a further schema was applied.
TEST(CsXmlDocValidationTest, SchemaOrderAndFailures)
{
    ScratchFolder scratch;
    const std::string smallPath = scratch.Write("small.xsd", kSmallSchema);
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> texts;
        const char* xml;
        // The expected return value of Validate: 1 also when no schema is registered, 0 when a
        // schema rejects the document or cannot be used.
        int valid;
        int errors;
        int code;
        // Part of the first record's message; null where no record is expected. In
        // <n>50</n><n>x</n> the first record must name '50', which breaks the limit of 10, and the
        // second error is x, which is no integer.
        const char* firstMessagePart;
    };
    const Case cases[] = {
        {"no schema", {}, {}, "<root><n>50</n></root>", 1, 0, 0, nullptr},
        {"valid against both", {smallPath}, {kDefaultsSchema}, "<root><n>5</n></root>", 1, 0, 0, nullptr},
        // The file applies first and ends the validation: the text's own error never shows.
        {"file before text",
         {smallPath},
         {kDefaultsSchema},
         "<root><n>50</n><n>x</n></root>",
         0,
         2,
         XmlExceptionCodes::SCHEMA_VALIDATION_FAILED,
         "'50'"},
        // The first failing text stops: the second is not applied.
        {"first text fails",
         {},
         {kSmallSchema, kDefaultsSchema},
         "<root><n>50</n><n>x</n></root>",
         0,
         2,
         XmlExceptionCodes::SCHEMA_VALIDATION_FAILED,
         "'50'"},
        // A schema that cannot be used is an error of its own, not an empty list that reads as "no errors".
        {"broken schema text",
         {},
         {"<xs:schema"},
         "<root/>",
         0,
         1,
         XmlExceptionCodes::XSD_SCHEMA_NOT_PARSED,
         "cannot be parsed"},
        {"missing schema file",
         {scratch.PathOf("missing.xsd")},
         {},
         "<root/>",
         0,
         1,
         XmlExceptionCodes::XSD_SCHEMA_NOT_PARSED,
         "cannot be parsed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsXmlDocPtr doc;
        // The document is loaded before the schemas are added, so loading succeeds even for the
        // cases whose validation fails.
        ASSERT_EQ(1, LoadText(doc, c.xml));
        for (const std::string& file : c.files)
        {
            doc->AddXsdFilePath(CString(file));
        }
        for (const std::string& text : c.texts)
        {
            doc->AddXsdSchema(CString(text));
        }
        EXPECT_EQ(c.valid, doc->Validate());
        const CsList<CsXmlSchemaValidationException> errors = doc->GetLastValidationExceptions();
        ASSERT_EQ(c.errors, errors.GetCount());
        if (c.firstMessagePart != nullptr)
        {
            EXPECT_NE(-1, errors[0].m_strMessage.Find(c.firstMessagePart)) << errors[0].m_strMessage.GetString();
        }
        if (c.errors > 0)
        {
            EXPECT_EQ(c.code, errors[0].m_iErrorCode);
        }
        // With errors present Validate(1) would throw, so the raising form is called here just for
        // the cases without any, where it must return the same as the collecting form.
        if (c.errors == 0)
        {
            EXPECT_EQ(c.valid, doc->Validate(1)) << "nothing to raise";
        }
    }
}

// Threads validating their own documents at the same time each get their own records.
TEST(CsXmlDocValidationTest, ThreadsKeepTheirOwnRecords)
{
    CsXmlDocPtr layerHold; // the layer is started from this thread
    std::atomic<int> wrong{0};
    std::atomic<int> ready{0};
    // The two threads expect different counts, 2 and 1, so a record that landed in the other
    // thread's list would change a count and be seen. Deviations are added up in an atomic counter
    // and checked once, after both threads have ended.
    auto validate = [&wrong, &ready](const std::string& text, int errors)
    {
        CsXmlDocPtr doc;
        if (LoadText(doc, text) != 1)
        {
            // A failed load is counted but does not leave the function: the thread must still
            // raise ready below, or the other one would wait for it without end.
            ++wrong;
        }
        doc->AddXsdSchema(kSmallSchema);
        // Both start together, so that their validations overlap.
        ++ready;
        while (ready.load() < 2)
        {
            std::this_thread::yield();
        }
        // One validation of so small a document is very short; many rounds make it likely that the
        // two threads are inside the validation at the same moment.
        for (int i = 0; i < 2000; ++i)
        {
            if (doc->Validate() != 0 || doc->GetLastValidationExceptions().GetCount() != errors)
            {
                ++wrong;
            }
        }
    };
    std::thread one(validate, "<root><n>50</n><n>60</n></root>", 2);
    std::thread other(validate, "<root><n>70</n></root>", 1);
    one.join();
    other.join();
    EXPECT_EQ(0, wrong.load());
}

// The same document is judged first by the small schema, which rejects 50, and then by another one
// that accepts it. The second run must leave an empty list, not the error of the first.
TEST(CsXmlDocValidationTest, RevalidationStartsAfreshAndRegistrationRefusesEmptyInput)
{
    CsXmlDocPtr doc;
    ASSERT_EQ(1, LoadText(doc, "<root><n>50</n></root>"));
    doc->AddXsdSchema(kSmallSchema);
    EXPECT_EQ(0, doc->Validate());
    EXPECT_EQ(1, doc->GetLastValidationExceptions().GetCount());
    // Clearing takes the small schema away; if it stayed registered, 50 would be rejected again
    // and the next validation would return 0.
    doc->ClearSchemas();
    EXPECT_EQ(0, doc->GetSchemaCount());
    doc->AddXsdSchema(kDefaultsSchema);
    EXPECT_EQ(1, doc->Validate());
    EXPECT_EQ(0, doc->GetLastValidationExceptions().GetCount());

    // Remembered so that the end of the test can show that a refused registration adds no entry.
    const int count = doc->GetSchemaCount();
    const struct
    {
        bool file;
        // An empty file path and an empty schema text are refused with different codes, 104 and
        // 115, so a caller can tell the two apart.
        int code;
    } refusals[] = {{true, 104}, {false, 115}};
    for (const auto& refusal : refusals)
    {
        try
        {
            if (refusal.file)
            {
                doc->AddXsdFilePath("");
            }
            else
            {
                doc->AddXsdSchema("");
            }
            ADD_FAILURE() << "an empty registration is refused";
        }
        catch (CsXmlValidationException* e)
        {
            EXPECT_EQ(refusal.code, e->m_iErrorCode);
            e->Delete();
        }
    }
    EXPECT_EQ(count, doc->GetSchemaCount());
}

// One stylesheet is run through both forms of XsltTransform, the one returning text and the one
// writing a file. The headings depend on EXSLT functions: tokenizing the ID at its hyphens and
// joining the parts gives 20260001, and date:year takes 2026 from the issue date.
TEST(CsXmlDocXsltTest, TransformsIntoHtmlTextAndFileWithExslt)
{
    ScratchFolder scratch;
    const std::string xsl = scratch.Write("report.xsl", R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:str="http://exslt.org/strings" xmlns:date="http://exslt.org/dates-and-times"
    xmlns:isdoc="http://isdoc.cz/namespace/2013" exclude-result-prefixes="str date isdoc">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html><body>
      <h1><xsl:value-of select="str:concat(str:tokenize(/isdoc:Invoice/isdoc:ID, '-'))"/></h1>
      <p><xsl:value-of select="date:year(/isdoc:Invoice/isdoc:IssueDate)"/></p>
    </body></html>
  </xsl:template>
</xsl:stylesheet>)x");
    CsXmlDocPtr doc;
    doc->SetConvertCodePage(0);
    doc->SetXmlFilePath(CString(SharedPath("samples/isdoc4j_minimal-invoice.isdoc")));
    ASSERT_EQ(1, doc->Load());

    const CString html = doc->XsltTransform(CString(xsl));
    EXPECT_NE(-1, html.Find("<h1>20260001</h1>")) << html.GetString();
    EXPECT_NE(-1, html.Find("<p>2026</p>")) << html.GetString();

    const std::string out = scratch.PathOf("report.html");
    ASSERT_EQ(1, doc->XsltTransform(CString(xsl), CString(out)));
    EXPECT_NE(std::string::npos, ReadFile(out).find("<h1>20260001</h1>"));

    const std::string none = scratch.PathOf("none.html");
    // A stylesheet that does not exist is reported through the return value, as an empty text or
    // as 0, and the file form must not leave even an empty output file.
    EXPECT_STREQ("", doc->XsltTransform(CString(scratch.PathOf("missing.xsl"))));
    EXPECT_EQ(0, doc->XsltTransform(CString(scratch.PathOf("missing.xsl")), CString(none)));
    EXPECT_FALSE(std::filesystem::exists(none));
}

// The stylesheet asks exsl:document to write a second output. The whole transformation has to
// fail: its result is empty although the template also produces a paragraph, and nothing appears
// at the requested place.
TEST(CsXmlDocXsltTest, TemplateCannotWriteFilesOrCreateFolders)
{
    ScratchFolder scratch;
    const std::string target = scratch.PathOf("written.txt");
    const std::string folder = scratch.PathOf("made");
    const struct
    {
        const char* name;
        // The first target lies in the existing scratch folder, so just the file would be new. The
        // second lies in a folder that does not exist, which also shows whether a folder is
        // created on the way to a write that is then refused.
        std::string href;
    } attempts[] = {{"file", target}, {"folder", folder + "/inside.txt"}};
    for (const auto& attempt : attempts)
    {
        SCOPED_TRACE(attempt.name);
        const std::string xsl = scratch.Write("write.xsl", R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:template match="/">
    <exsl:document href=")x" + attempt.href + R"x(" method="text">owned</exsl:document>
    <p>page</p>
  </xsl:template>
</xsl:stylesheet>)x");
        CsXmlDocPtr doc;
        ASSERT_EQ(1, LoadText(doc, "<a/>"));
        EXPECT_STREQ("", doc->XsltTransform(CString(xsl)));
        EXPECT_EQ(0, doc->XsltTransform(CString(xsl), CString(scratch.PathOf("out.html"))));
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
}

// A document that loads gives document() one root node, so count() would print 1. The test asks
// for that 1 to be absent, which holds for a result with 0 as well as for an empty result.
TEST(CsXmlDocXsltTest, TemplateCannotReadOverTheNetwork)
{
    ScratchFolder scratch;
    const std::string xsl = scratch.Write("net.xsl", R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><p><xsl:value-of select="count(document('http://127.0.0.1:9/x.xml'))"/></p></xsl:template>
</xsl:stylesheet>)x");
    CsXmlDocPtr doc;
    ASSERT_EQ(1, LoadText(doc, "<a/>"));
    EXPECT_EQ(-1, doc->XsltTransform(CString(xsl)).Find("<p>1</p>"));
}

// The hash is taken over the document as it would be written, so the same tree gives two digests:
// with indentation, line breaks and spaces come between the nested elements.
TEST(CsXmlDocHashTest, DigestFollowsIndentationSetting)
{
    const CString text("<a><b x='1'>t</b></a>");
    CsXmlDocPtr doc;
    ASSERT_EQ(1, doc->Load(text, 1));
    doc->SetIndent(0);
    const CString flat = doc->CalculateHash(HashAlgorithm::haSHA256);
    doc->SetIndent(1);
    const CString indented = doc->CalculateHash(HashAlgorithm::haSHA256);
    // A SHA-256 digest has 32 bytes; in Base64 these make 11 groups of 4 characters, padding
    // included, which is 44.
    EXPECT_EQ(44, flat.GetLength());
    EXPECT_NE(flat, indented);
    EXPECT_STREQ("", doc->CalculateHash(static_cast<HashAlgorithm::HashAlgorithmEnum>(2)));
}

// The template for b exists just in the included part. If the include were not found beside
// main.xsl, there could be no <i> in the result; XSLT's built-in rule would give the bare text x.
TEST(CsXmlDocXsltTest, StylesheetIncludesLoadFromItsFolder)
{
    ScratchFolder scratch;
    scratch.Write("part.xsl", R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="b"><i><xsl:value-of select="."/></i></xsl:template>
</xsl:stylesheet>)x");
    const std::string main = scratch.Write("main.xsl", R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:include href="part.xsl"/>
  <xsl:output method="xml" omit-xml-declaration="yes"/>
  <xsl:template match="/"><p><xsl:apply-templates select="a/b"/></p></xsl:template>
</xsl:stylesheet>)x");
    CsXmlDocPtr doc;
    doc->SetIndent(0);
    ASSERT_EQ(1, LoadText(doc, "<a><b>x</b></a>"));
    EXPECT_NE(-1, doc->XsltTransform(CString(main)).Find("<p><i>x</i></p>"));
}

// Transformations on two threads run side by side: a short one runs to its whole result while a long one is held in
// the middle of its rows, the long one then gives its whole result too, and libxslt's loader and error handler, taken
// over for them, are given back as they were once both have ended.
TEST(CsXmlDocXsltTest, TransformationsRunSideBySide)
{
    ScratchFolder scratch;
    const CString rows(WriteRowsStylesheet(scratch));
    const CString held(WriteHeldRowsStylesheet(scratch));
    // These three are global variables of libxslt. Their values are taken before any
    // transformation of this test starts, to compare with once both have ended.
    const xsltDocLoaderFunc loaderBefore = xsltDocDefaultLoader;
    const xmlGenericErrorFunc errorBefore = xsltGenericError;
    void* const errorContextBefore = xsltGenericErrorContext;
    XsltHold::Gate gate;
    // Only row 2 goes through the gate. The short transformation uses the stylesheet without hold
    // calls, so it cannot be caught in the gate itself.
    XsltHold::Scope hook(
        [&](int row)
        {
            if (row == 2)
            {
                gate.Pass();
            }
        });
    CString longResult;
    // The worker loads a document of its own and shares none with the main thread. It writes
    // longResult, which the main thread reads after the join.
    std::thread worker(
        [&]()
        {
            CsXmlDocPtr doc;
            doc->SetIndent(0);
            EXPECT_EQ(1, LoadText(doc, RowsDocument(1000)));
            longResult = doc->XsltTransform(held);
        });
    ASSERT_TRUE(gate.WaitUntilHeld(1)) << "the long transformation never reached its second row";

    CsXmlDocPtr small;
    small->SetIndent(0);
    ASSERT_EQ(1, LoadText(small, RowsDocument(3)));
    // This call has to return while the worker is still held at row 2. If transformations were run
    // one after another, it would wait for the worker, and the gate, opened further down, would
    // stay shut.
    EXPECT_NE(-1, small->XsltTransform(rows).Find("<td>3</td>"));
    EXPECT_EQ(1, gate.Held()) << "the long transformation went on before the short one had ended";
    EXPECT_NE(loaderBefore, xsltDocDefaultLoader) << "the loader is not taken over while one runs";

    // The gate must be opened before the join, since the worker cannot end while it is held.
    gate.Open();
    worker.join();
    EXPECT_NE(-1, longResult.Find("<td>1000</td>"));
    EXPECT_EQ(loaderBefore, xsltDocDefaultLoader);
    EXPECT_EQ(errorBefore, xsltGenericError);
    EXPECT_EQ(errorContextBefore, xsltGenericErrorContext);
}

// A stop ends the transformation without a result, wherever it is asked for: before it starts it does not run, while
// it runs it ends at that instruction (no later row is reached), and right after its last instruction its result is
// neither turned into text nor written. A stop nobody asks for changes nothing. Asked for on the transforming thread
// itself or from another one while the transformation waits at a known row, the outcome is the same.
TEST(CsXmlDocXsltTest, StopEndsTheTransformationWithoutAResult)
{
    ScratchFolder scratch;
    const CString held(WriteHeldRowsStylesheet(scratch));
    constexpr int rows = 1000;
    // hold(0) is the stylesheet's last instruction, after every row.
    constexpr int end = 0;
    // The stylesheet calls hold with 0 and with positions from 1 up, so the two negative values
    // match no call and the hook does nothing for these cases.
    constexpr int never = -1;
    constexpr int before = -2;
    const struct
    {
        const char* name;
        int stopAt;
        bool fromAnotherThread;
    } cases[] = {
        {"never", never, false},
        {"before it starts", before, false},
        {"on the first row", 1, false},
        {"on row 700", 700, false},
        {"on row 700, asked from another thread", 700, true},
        {"after the last instruction", end, false},
        {"after the last instruction, asked from another thread", end, true},
    };
    CsXmlDocPtr doc;
    doc->SetIndent(0);
    ASSERT_EQ(1, LoadText(doc, RowsDocument(rows)));
    // The result of a run that nobody stops, made with a hook that does nothing. The "never" case
    // must later give exactly this text although a stop object is attached to the document.
    CString whole;
    {
        XsltHold::Scope noHook([](int) {});
        whole = doc->XsltTransform(held);
    }
    ASSERT_NE(-1, whole.Find("<td>1000</td>"));
    for (const auto& c : cases)
    {
        for (const bool toFile : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (toFile ? ", to a file" : ", to a text"));
            // Each pass gets a new stop object, so a request made in one pass cannot end the
            // transformation of the next one.
            auto stop = std::make_shared<CsXsltStop>();
            doc->SetXsltStop(stop);
            if (c.stopAt == before)
            {
                stop->Request();
            }
            // Starts at -1, a value that hold is not called with, and so still tells after the run
            // that no instruction was reached.
            std::atomic<int> lastRow(-1);
            // The two promises fix the order between the threads: the hook announces the row and
            // waits, the asker then requests the stop and answers, and only then does the
            // transformation go on. A promise can be set once, which is enough because each row
            // number comes up once in a run.
            std::promise<void> atRow;
            std::promise<void> asked;
            XsltHold::Scope hook(
                [&](int row)
                {
                    lastRow = row;
                    if (row != c.stopAt)
                    {
                        return;
                    }
                    if (!c.fromAnotherThread)
                    {
                        stop->Request();
                        return;
                    }
                    atRow.set_value();
                    asked.get_future().wait();
                });
            // Started in each pass so that the join below needs no condition; where the
            // transforming thread asks for itself, it ends at once without touching the promises.
            std::thread asker(
                [&]()
                {
                    if (c.fromAnotherThread)
                    {
                        atRow.get_future().wait();
                        stop->Request();
                        asked.set_value();
                    }
                });
            // Cases with the same stopAt share a file name, for instance both on row 700. That
            // works because each of them must leave no file behind.
            const std::string out = scratch.PathOf(std::string("out-") + std::to_string(c.stopAt) + ".html");
            const bool stopped = c.stopAt != never;
            if (toFile)
            {
                EXPECT_EQ(stopped ? 0 : 1, doc->XsltTransform(held, CString(out)));
                EXPECT_EQ(!stopped, std::filesystem::exists(out));
            }
            else
            {
                const CString text = doc->XsltTransform(held);
                EXPECT_TRUE(stopped ? text.IsEmpty() : text == whole);
            }
            asker.join();
            // The row the transformation reached last: none before it starts, the stop's own row while it runs.
            EXPECT_EQ(c.stopAt == before ? -1 : c.stopAt == never ? end : c.stopAt, lastRow.load());
        }
    }
    doc->SetXsltStop(nullptr);
}

// A stop asked for while the result is being written ends the writing: no text, and no file, neither a partial one
// nor a temporary one beside it, and a file already at the output path stays as it was, and nothing is printed. The
// stop comes with the result's second block, once the first has been written, on a thread of its own as the program
// writes a page made ahead (libxml2 prints the failed write of a thread that set no error handler of its own).
TEST(CsXmlDocXsltTest, StopWhileTheResultIsWrittenLeavesNoResult)
{
    ScratchFolder scratch;
    const CString rows(WriteRowsStylesheet(scratch));
    // The output gets a folder of its own, so that listing it shows everything the transformation
    // left there and none of the stylesheets.
    const std::string folder = scratch.PathOf("out");
    std::filesystem::create_directory(folder);
    const std::string out = folder + "/page.html";
    CsXmlDocPtr doc;
    doc->SetIndent(0);
    // A thousand rows make the result large enough to be written in several blocks, which the stop
    // on the second block depends on.
    ASSERT_EQ(1, LoadText(doc, RowsDocument(1000)));
    const struct
    {
        const char* name;
        bool toFile;
        const char* before; // the output file's text before the transformation; null: none
    } cases[] = {
        {"to a text", false, nullptr},
        {"to a new file", true, nullptr},
        {"over an existing file", true, "earlier page"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.before != nullptr)
        {
            scratch.Write("out/page.html", c.before);
        }
        auto stop = std::make_shared<CsXsltStop>();
        doc->SetXsltStop(stop);
        // A plain int is enough: the writer thread sets it through the hook, and it is read here
        // after that thread has been joined.
        int lastBlock = 0;
        std::string printed;
        {
            OutputBlocks blocks(
                [&](int block)
                {
                    lastBlock = block;
                    if (block == 2)
                    {
                        stop->Request();
                    }
                });
            TestSupport::StderrCapture capture;
            std::thread writer(
                [&]()
                {
                    if (c.toFile)
                    {
                        EXPECT_EQ(0, doc->XsltTransform(rows, CString(out)));
                    }
                    else
                    {
                        EXPECT_TRUE(doc->XsltTransform(rows).IsEmpty());
                    }
                });
            writer.join();
            // Read after the join, when all that the writer could print has been printed, and
            // before the end of the block, where the capture and the converter are given up.
            printed = capture.Text();
        }
        // Guards the checks that follow: if the result had fitted into one block, the stop would
        // not have been requested and they would prove nothing. More than two blocks are accepted.
        EXPECT_LE(2, lastBlock) << "the writing never reached its second block";
        EXPECT_EQ("", printed);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            left.push_back(entry.path().filename().string());
        }
        if (c.before != nullptr)
        {
            // Comparing the whole listing finds a leftover temporary file under whatever name, and
            // the text shows that the earlier page was neither truncated nor replaced.
            EXPECT_EQ(std::vector<std::string>{"page.html"}, left);
            EXPECT_EQ(c.before, ReadFile(out));
        }
        else
        {
            EXPECT_TRUE(left.empty()) << left.front();
        }
        // Clears the earlier page so that it does not reach the run after the loop. For the cases
        // that leave no file this does nothing, as removing a missing path is not an error.
        std::filesystem::remove(out);
    }
    // Without a stop the same converter writes the whole page.
    doc->SetXsltStop(std::make_shared<CsXsltStop>());
    {
        // The same converter with an idle hook: if this run succeeds, the missing results above
        // come from the stop and not from the converter standing in for UTF-8.
        OutputBlocks blocks([](int) {});
        EXPECT_EQ(1, doc->XsltTransform(rows, CString(out)));
    }
    EXPECT_NE(std::string::npos, ReadFile(out).find("<td>1000</td>"));
    doc->SetXsltStop(nullptr);
}
