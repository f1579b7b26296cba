// SPDX-License-Identifier: MIT
#include "../../common/StderrCapture.h"
#include "../../xml/XsltHold.h"
#include "XmlTestSupport.h"
#include "viewer/xml/CsBuffer.h"
#include "viewer/xml/CsXmlElement.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libxslt/documents.h>
#include <libxslt/xsltutils.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace CsXml;

namespace
{
// A scratch folder removed with everything in it.
class Sandbox
{
public:
    // mkdtemp replaces the six X characters in place and creates the folder, so the pattern has to
    // be a writable array and not a pointer to a literal.
    Sandbox()
    {
        char pattern[] = "/tmp/velmoraxml-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~Sandbox() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    // An empty name gives the folder itself with a slash behind it, which the LoadFile test uses
    // as its "folder" case.
    std::string File(const char* name) const { return m_path + "/" + name; }
    void Write(const char* name, const std::string& bytes) const
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the caller's next line reads it.
        std::ofstream(File(name), std::ios::binary) << bytes;
    }

private:
    std::string m_path;
};

// With elementFormDefault="qualified" the amount must be in urn:test like its parent. The invoice
// takes exactly one amount and it must be a decimal: "12.50" passes, "abc" does not, and neither
// does another child such as total.
const char* const InvoiceSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"
    targetNamespace="urn:test" xmlns="urn:test" elementFormDefault="qualified">
  <xs:element name="invoice">
    <xs:complexType><xs:sequence>
      <xs:element name="amount" type="xs:decimal"/>
    </xs:sequence></xs:complexType>
  </xs:element>
</xs:schema>)";
} // namespace

TEST(CsXmlDocumentTest, LoadsEveryEncodingThroughEveryBuffer)
{
    // "Žluťoučký kůň" in UTF-8, in windows-1250 and in UTF-16 with its byte-order mark.
    const std::string utf8Text = "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88";
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>" + utf8Text + "</a>";
    const std::string cp1250 = std::string("<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>") +
                               "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2" + "</a>";
    // FF FE is the mark of little-endian UTF-16, so each unit is written low byte first. The
    // declaration is plain ASCII, where the high byte is zero: '<' becomes 3C 00.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>"))
    {
        utf16 += c;
        utf16 += '\0';
    }
    const char16_t units[] = u"\u017Dlu\u0165ou\u010Dk\u00FD k\u016F\u0148</a>";
    // Going through std::u16string drops the terminating zero that a loop over the array itself
    // would include. U+017D is written as 7D 01.
    for (char16_t u : std::u16string(units))
    {
        utf16 += static_cast<char>(u & 0xFF);
        utf16 += static_cast<char>(u >> 8);
    }

    const std::string* const inputs[] = {&utf8, &cp1250, &utf16};
    for (const std::string* input : inputs)
    {
        SCOPED_TRACE(input == &utf8 ? "utf-8" : input == &cp1250 ? "windows-1250" : "utf-16");
        auto fromArray = CreateDocument();
        CByteArray bytes;
        bytes.SetSize(static_cast<INT_PTR>(input->size()));
        std::copy(input->begin(), input->end(), bytes.GetData());
        fromArray->Load(bytes);
        EXPECT_EQ(fromArray->GetDocumentElement()->GetText(), utf8Text.c_str());

        auto fromStream = CreateDocument();
        std::istringstream stream(*input);
        fromStream->Load(stream);
        EXPECT_EQ(fromStream->GetDocumentElement()->GetText(), utf8Text.c_str());

        auto fromText = CreateDocument();
        // The length is passed because the UTF-16 input holds zero bytes. Measured as a C string,
        // it would end after FF FE 3C.
        fromText->LoadXml(CString(input->data(), static_cast<int>(input->size())));
        EXPECT_EQ(fromText->GetDocumentElement()->GetText(), utf8Text.c_str());

        // Saved in its own encoding, read back the same; the text form is UTF-8 and whole.
        CByteArray saved;
        fromArray->Save(saved);
        auto again = CreateDocument();
        again->Load(saved);
        EXPECT_EQ(again->GetDocumentElement()->GetText(), utf8Text.c_str());
        const CString xml = fromArray->GetXmlString();
        EXPECT_NE(xml.Find(utf8Text.c_str()), -1);
        // The saved bytes keep the document's own encoding, but the text form is UTF-8, so its
        // declaration has to say UTF-8 for the windows-1250 and UTF-16 inputs too.
        EXPECT_NE(xml.Find("encoding=\"UTF-8\""), -1);
    }

    // LoadXmlText takes the text as Unicode whatever it declares.
    auto doc = CreateDocument();
    // The declaration is wrong on purpose. If the parser followed it, the bytes C5 BD would be
    // read as two characters instead of one, and the comparison below would fail.
    EXPECT_TRUE(doc->LoadXmlText(
        CString(("<?xml version=\"1.0\" encoding=\"windows-1250\"?><a>" + utf8Text + "</a>").c_str())));
    EXPECT_EQ(doc->GetDocumentElement()->GetText(), utf8Text.c_str());
}

TEST(CsXmlDocumentTest, SavesToFilesStreamsAndTexts)
{
    Sandbox box;
    auto doc = CreateDocument();
    doc->AddXmlDeclaration(1.0, "UTF-16");
    doc->AppendChildElement("a", CString("x"));
    std::ostringstream stream;
    doc->Save(stream);
    EXPECT_EQ(stream.str().substr(0, 2), "\xFF\xFE");
    // A UTF-16 save into a text keeps every byte, the zeros too.
    CString text;
    CsCStringBuffer buffer(text);
    doc->Save(buffer);
    // A text cut at the first zero byte would have a length of 3 (FF FE 3C), so equal lengths show
    // that the whole save arrived.
    EXPECT_EQ(static_cast<std::size_t>(text.GetLength()), stream.str().size());
    EXPECT_NE(doc->GetXmlString().Find("<a>x</a>"), -1);

    const std::string path = box.File("out.xml");
    doc->SaveFile(path.c_str());
    auto loaded = CreateDocument();
    ASSERT_TRUE(loaded->LoadFile(path.c_str()));
    EXPECT_EQ(loaded->GetDocumentElement()->GetText(), "x");
    EXPECT_EQ(loaded->GetUrl(), path.c_str());
    // A save into a folder that does not exist fails with code 7, while LoadFile on a missing file
    // only returns FALSE, as the last line of this test expects.
    EXPECT_EQ(CodeOf([&] { doc->SaveFile(box.File("missing/out.xml").c_str()); }), 7);
    EXPECT_FALSE(loaded->LoadFile(box.File("none.xml").c_str()));
}

TEST(CsXmlDocumentTest, ParseErrorsCarryLineAndPosition)
{
    auto doc = CreateDocument();
    EXPECT_FALSE(doc->LoadXmlText("<a>\n  <b></c>\n</a>"));
    const CsXmlParseError error = doc->GetParseError();
    EXPECT_NE(error.GetErrorCode(), 0);
    // The wrong end tag stands in the second line. The first line takes offsets 0 to 3 with its
    // line break, so a file position above 3 lies behind it. The source text is that whole line
    // with its indent and without the break.
    EXPECT_EQ(error.GetLine(), 2);
    EXPECT_GT(error.GetLinepos(), 0);
    EXPECT_GT(error.GetFilepos(), 3);
    EXPECT_EQ(error.GetSrcText(), "  <b></c>");
    EXPECT_FALSE(error.GetReason().IsEmpty());

    // It starts at 1 so that the S_OK expected below can only come from the call.
    HRESULT hr = 1;
    // The same kind of fault that makes LoadXmlText return FALSE reaches the caller of LoadXml, or
    // of Load with an empty array, as code 40.
    EXPECT_EQ(CodeOf([&] { doc->LoadXml("<a>"); }, &hr), 40);
    EXPECT_EQ(hr, S_OK);
    CByteArray empty;
    EXPECT_EQ(CodeOf([&] { doc->Load(empty); }), 40);
    // A failed load leaves the previous content.
    EXPECT_TRUE(doc->LoadXmlText("<ok/>"));
    // A load that succeeds clears the error left by the failed ones before it.
    EXPECT_EQ(doc->GetParseError().GetErrorCode(), 0);
    EXPECT_FALSE(doc->LoadXmlText("<broken"));
    EXPECT_EQ(doc->GetDocumentElement()->GetTagName(), "ok");
}

TEST(CsXmlDocumentTest, ValidatesAgainstSchemas)
{
    Sandbox box;
    box.Write("invoice.xsd", InvoiceSchema);
    auto doc = CreateDocument();
    // With validation on parse off, the invoice with "abc" as its amount can be held in the
    // document, and the explicit Validate() below is what finds the fault.
    doc->SetValidateOnParse(FALSE);
    doc->LoadXml("<invoice xmlns=\"urn:test\">\n<amount>abc</amount>\n</invoice>");
    doc->AddSchema("urn:test", box.File("invoice.xsd").c_str());
    doc->AddSchema("urn:other", box.File("invoice.xsd").c_str());
    // One schema file registered under two namespaces counts as two entries. They keep the order
    // in which they were added, and the index starts at 0.
    EXPECT_EQ(doc->GetNamespaces().GetLength(), 2);
    EXPECT_EQ(doc->GetNamespaces().GetNamespaceURI(1), "urn:other");

    const CsXmlParseError invalid = doc->Validate();
    EXPECT_NE(invalid.GetErrorCode(), 0);
    EXPECT_EQ(invalid.GetLine(), 2);
    EXPECT_NE(invalid.GetReason().Find("amount"), -1);

    // The wildcards match by depth alone. A path such as /invoice/amount would find nothing
    // without a prefix, because both elements are in urn:test.
    doc->SelectSingleNode("/*/*")->SetText("12.50");
    EXPECT_EQ(doc->Validate().GetErrorCode(), 0);

    // With validation on parse, an invalid document does not load.
    doc->SetValidateOnParse(TRUE);
    EXPECT_FALSE(doc->LoadXmlText("<invoice xmlns=\"urn:test\"><total/></invoice>"));
    EXPECT_NE(doc->GetParseError().GetReason().Find("total"), -1);
    EXPECT_EQ(CodeOf([&] { doc->AddSchema("urn:x", box.File("none.xsd").c_str()); }), 66);
}

TEST(CsXmlDocumentTest, PropertiesAndSelectionNamespaces)
{
    auto doc = CreateDocument();
    // Any true value is TRUE, not only 1.
    doc->SetProperty("ProhibitDTD", 2);
    EXPECT_TRUE(doc->GetPropertyBool("ProhibitDTD"));
    // Read as a number, a true property is -1, the value of VARIANT_TRUE, and not the 2 that was
    // passed in.
    EXPECT_EQ(doc->GetPropertyInt("ProhibitDTD"), -1);
    doc->SetProperty("ProhibitDTD", FALSE);
    EXPECT_FALSE(doc->GetPropertyBool("ProhibitDTD"));
    doc->SetPropertyInt("MaxElementDepth", 10);
    EXPECT_EQ(doc->GetPropertyInt("MaxElementDepth"), 10);
    EXPECT_EQ(CodeOf([&] { doc->GetPropertyString("NoSuchProperty"); }), 38);

    doc->AddSelectionNamespace("svgns", "http://www.w3.org/2000/svg");
    // The first entry is stored with a space in front, and adding the second drops it. Callers
    // that compare the whole string depend on both forms.
    EXPECT_EQ(doc->GetPropertyString("SelectionNamespaces"), " xmlns:svgns='http://www.w3.org/2000/svg'");
    doc->AddSelectionNamespace("a", "urn:a");
    EXPECT_EQ(doc->GetPropertyString("SelectionNamespaces"),
              "xmlns:svgns='http://www.w3.org/2000/svg' xmlns:a='urn:a'");
    EXPECT_EQ(CodeOf([&] { doc->AddSelectionNamespace("", "urn:b"); }), 64);
    // The first declaration is valid and the second is not, so the string is refused as a whole
    // with code 63. The check after it shows that the list from before is untouched.
    EXPECT_EQ(CodeOf([&] { doc->SetSelectionNamespaces("xmlns:a='urn:a' b='urn:b'"); }), 63);
    EXPECT_EQ(doc->GetPropertyString("SelectionNamespaces"),
              "xmlns:svgns='http://www.w3.org/2000/svg' xmlns:a='urn:a'");
    // A successful call replaces the whole list instead of adding to it, takes the keyword in
    // capitals, and gives the text back as it was written.
    doc->SetSelectionNamespaces("XMLNS:a='urn:a'");
    EXPECT_EQ(doc->GetPropertyString("SelectionNamespaces"), "XMLNS:a='urn:a'");

    EXPECT_EQ(doc->GetDocTypeName(), "");
    doc->AddXmlDeclaration(1.0, "windows-1250");
    doc->AppendChildElement("r");
    EXPECT_NE(doc->GetXml().Find("<r/>"), -1);
}

TEST(CsXmlDocumentTest, DocumentTypesOnlyWhenAllowed)
{
    const char* const withDtd = "<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]>\n<a>x</a>";
    auto doc = CreateDocument();
    EXPECT_FALSE(doc->LoadXmlText(withDtd));
    EXPECT_EQ(doc->GetParseError().GetLine(), 1);
    doc->SetProperty("ProhibitDTD", FALSE);
    ASSERT_TRUE(doc->LoadXmlText(withDtd)) << doc->GetParseError().GetReason().GetString();
    EXPECT_EQ(doc->GetDocTypeName(), "a");
}

TEST(CsXmlDocumentTest, DocumentsDeclaringEntitiesAreRefusedNotReadWithoutTheirText)
{
    // An internal entity's text would be dropped ("x&n;y" read as "xy"), an external one not read: a document
    // that declares any is refused with its reason, also where a DTD is allowed.
    const char* const cases[] = {
        "<!DOCTYPE a [<!ENTITY n \"N\">]>\n<a>x&n;y</a>",
        "<!DOCTYPE a [\n<!ELEMENT a ANY>\n<!ENTITY n SYSTEM \"n.xml\">]>\n<a>x&n;y</a>",
        "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY n 'N'>\">]>\n<a>xy</a>",
        "<!DOCTYPE a [<!NOTATION g SYSTEM \"g\"><!ENTITY u SYSTEM \"u\" NDATA g>]>\n<a>xy</a>",
        "<!DOCTYPE a [<!ENTITY n \"N\">]>\n<a>xy</a>",
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        auto doc = CreateDocument();
        // DTDs are allowed here, so the refusal can only come from the entity declarations. The
        // last three cases never use their entity: declaring it is enough.
        doc->SetProperty("ProhibitDTD", FALSE);
        EXPECT_FALSE(doc->LoadXmlText(text));
        EXPECT_NE(doc->GetParseError().GetReason().Find("entities"), -1);
        EXPECT_EQ(doc->GetParseError().GetLine(), 1 + (text[13] == '\n' ? 2 : 0));
    }
}

TEST(CsXmlDocumentTest, LoadFileReadsOnlyARegularFileWithinTheLimit)
{
    Sandbox box;
    box.Write("ok.xml", "<a>fine</a>");
    auto doc = CreateDocument();
    ASSERT_TRUE(doc->LoadFile(CString(box.File("ok.xml"))));
    EXPECT_EQ(doc->GetDocumentElement()->GetText(), "fine");

    // A FIFO nobody writes to would block the read, /dev/zero would fill the memory, a folder is no document:
    // each is refused at once, with its reason, and the document keeps what it held.
    ASSERT_EQ(mkfifo(box.File("fifo").c_str(), 0600), 0);
    box.Write("big.xml", "");
    // truncate extends the empty file to 268435457 bytes, one more than 256 MiB, without writing
    // any data, so the test stays quick.
    ASSERT_EQ(truncate(box.File("big.xml").c_str(), 256LL * 1024 * 1024 + 1), 0);
    const std::string refused[] = {box.File("fifo"), "/dev/zero", box.File(""), box.File("missing.xml"),
                                   box.File("big.xml")};
    for (const std::string& path : refused)
    {
        SCOPED_TRACE(path);
        EXPECT_FALSE(doc->LoadFile(CString(path)));
        EXPECT_FALSE(doc->GetParseError().GetReason().IsEmpty());
        EXPECT_EQ(doc->GetDocumentElement()->GetText(), "fine");
    }
}

TEST(CsXmlDocumentTest, RefusesHostileDocuments)
{
    Sandbox box;
    box.Write("secret.txt", "SECRET-CONTENT");

    // A local server that counts on being called: nothing may connect to it.
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is 0, so the system picks a free one. getsockname has to follow bind
    // to learn which, and the URL is built from its answer.
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_EQ(listen(server, 4), 0);
    // A connection would wait in the listen queue without being accepted. Non-blocking mode lets
    // the accept at the end look into that queue and return -1 at once when it is empty.
    fcntl(server, F_SETFL, O_NONBLOCK);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    // Each level names the one below it ten times: l0 is 3 characters, l1 is 30, and l10 would be
    // 3 * 10^10. The document itself stays small, so only expanding it would cost memory.
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 10; ++i)
    {
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
        {
            laughs += "&l" + std::to_string(i - 1) + ";";
        }
        laughs += "\">";
    }
    laughs += "]><a>&l10;</a>";

    const std::string cases[] = {
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + box.File("secret.txt") + "\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + box.File("secret.txt") + "\">]><a>&e;</a>",
        "<!DOCTYPE a SYSTEM \"" + url + "/a.dtd\"><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + url + "/p.dtd\"> %p;]><a/>",
        "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + url + "/e.xml\">]><a>&e;</a>",
        laughs,
    };
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(text.substr(0, 80));
        auto doc = CreateDocument();
        doc->SetProperty("ProhibitDTD", FALSE);
        // Both switches are set to the permissive side, so the result does not rest on the
        // defaults.
        doc->SetResolveExternals(TRUE);
        // The load may be refused or may succeed without the content. Both pass: what counts is
        // that neither the file's text nor an expanded entity is in a document that did load.
        if (doc->LoadXmlText(text.c_str()))
        {
            const CString content = doc->GetDocumentElement()->GetText();
            EXPECT_EQ(content.Find("SECRET"), -1);
            EXPECT_LT(content.GetLength(), 1000);
            EXPECT_EQ(doc->GetXmlString().Find("SECRET"), -1);
        }
    }
    // A failed accept means that no connection was waiting, so none of the URLs above was
    // contacted.
    EXPECT_LT(accept(server, nullptr, nullptr), 0);
    close(server);
}

TEST(CsXmlDocumentTest, DocumentFunctionReadsOnlyWhenAllowedAndNeverTheNetwork)
{
    Sandbox box;
    box.Write("secret.txt", "SECRET-CONTENT");
    // A local server that counts on being called: nothing may connect to it.
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
    ASSERT_EQ(listen(server, 4), 0);
    fcntl(server, F_SETFL, O_NONBLOCK);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    box.Write("plain.xml", "<p>PLAIN-TEXT</p>");
    box.Write("entity.xml", "<!DOCTYPE p [<!ENTITY e SYSTEM \"" + box.File("secret.txt") + "\">]><p>&e;</p>");
    box.Write("remote.xml", "<!DOCTYPE p SYSTEM \"" + url + "/p.dtd\"><p>&e;REMOTE</p>");
    auto source = CreateDocument();
    ASSERT_TRUE(source->LoadXmlText("<r/>"));
    // The text the stylesheet makes of document(uri), or "<refused>" when the transformation fails.
    const auto transform = [&](BOOL allow, const std::string& uri)
    {
        // Each call builds its own stylesheet, so a permission given in one call cannot carry over
        // to the next. The property belongs to the stylesheet, not to the source document.
        auto style = CreateDocument();
        if (allow)
        {
            style->SetProperty("AllowDocumentFunction", TRUE);
        }
        const std::string text = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                 "<xsl:output method='text'/><xsl:template match='/'>[<xsl:value-of select=\""
                                 "document('" + uri + "')\"/>]</xsl:template></xsl:stylesheet>";
        EXPECT_TRUE(style->LoadXmlText(CString(text)));
        try
        {
            return std::string(source->TransformNode(style).GetString());
        }
        catch (CsXmlException* e)
        {
            // The exception arrives as a pointer that the catcher has to release with Delete().
            e->Delete();
            return std::string("<refused>");
        }
    };
    // Not allowed (the default): no file is read.
    for (const std::string& uri : {box.File("plain.xml"), "file://" + box.File("plain.xml")})
    {
        SCOPED_TRACE(uri);
        // The check holds both for a transformation that fails and for one that gives empty
        // brackets, since neither "<refused>" nor "[]" contains the file's text.
        EXPECT_EQ(transform(FALSE, uri).find("PLAIN"), std::string::npos);
    }
    // Allowed: a local file is read, as every document is parsed: no entity, no DTD, no network.
    EXPECT_NE(transform(TRUE, box.File("plain.xml")).find("PLAIN-TEXT"), std::string::npos);
    EXPECT_EQ(transform(TRUE, box.File("entity.xml")).find("SECRET"), std::string::npos);
    // The result is left unchecked because either outcome will do. The accept at the end of the
    // test tells whether the DTD was fetched.
    transform(TRUE, box.File("remote.xml"));
    // The network never, allowed or not.
    for (BOOL allow : {FALSE, TRUE})
    {
        // Neither "[]" nor "<refused>" has an "x" in it, so finding one would mean that something
        // else came back.
        EXPECT_EQ(transform(allow, url + "/x.xml").find("x"), std::string::npos);
    }
    EXPECT_LT(accept(server, nullptr, nullptr), 0);
    close(server);
}

TEST(CsXmlDocumentTest, DocumentFunctionParsesWhatItReadsAsEveryDocumentIsParsed)
{
    Sandbox box;
    box.Write("plain.xml", "<p>PLAIN-TEXT</p>");
    box.Write("entity.xml", "<!DOCTYPE p [<!ENTITY e \"EXPANDED-ENTITY\">]><p>&e;</p>");
    // The second <p> opens a nested element, so the one end tag closes that and the outer element
    // stays open.
    box.Write("malformed.xml", "<p>BROKEN<p></p>");
    // A FIFO would hold the transformation until someone writes to it.
    ASSERT_EQ(0, mkfifo(box.File("fifo.xml").c_str(), 0600));
    auto source = CreateDocument();
    ASSERT_TRUE(source->LoadXmlText("<r/>"));
    struct Case
    {
        const char* file;
        // Null when the transformation must fail: a file document() may not read stops it, as a refused read does.
        const char* expected;
    };
    const Case cases[] = {
        {"plain.xml", "[PLAIN-TEXT]"},
        {"entity.xml", nullptr},
        {"malformed.xml", nullptr},
        {"fifo.xml", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        auto style = CreateDocument();
        style->SetProperty("AllowDocumentFunction", TRUE);
        ASSERT_TRUE(style->LoadXmlText(CString(
            "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:output method='text'/>"
            "<xsl:template match='/'>[<xsl:value-of select=\"document('" +
            box.File(c.file) + "')\"/>]</xsl:template></xsl:stylesheet>")));
        // The capture has to stand before the transformation and still be alive when its text is
        // compared. libxml2 and libxslt print to stderr by default, and here a failure may reach
        // the caller only as the exception.
        TestSupport::StderrCapture stderrCapture;
        std::string result;
        bool failed = false;
        try
        {
            result = source->TransformNode(style).Str();
        }
        catch (CsXmlException* e)
        {
            failed = true;
            // The three failing files give the same description, so a caller cannot tell from it
            // which kind of fault stopped the read.
            EXPECT_EQ(CString("The transformation failed."), e->GetDescription());
            e->Delete();
        }
        EXPECT_EQ("", stderrCapture.Text());
        EXPECT_EQ(std::string::npos, result.find("EXPANDED")) << result;
        // A case without an expected text must have failed and one with a text must not have, so a
        // refused file that merely gave "[]" would be caught here.
        EXPECT_EQ(c.expected == nullptr, failed) << result;
        if (c.expected != nullptr)
        {
            EXPECT_EQ(c.expected, result);
        }
    }
}

namespace
{
// Counts the calls of ForeignLoader. The test reads it only after both threads have been joined.
int g_iForeignLoads = 0;

// Returning null tells libxslt that the load failed, so a transformation that reached this loader
// would lose its data as well as raise the count.
xmlDocPtr ForeignLoader(const xmlChar*, xmlDictPtr, int, void*, xsltLoadType)
{
    ++g_iForeignLoads;
    return nullptr;
}

void ForeignError(void*, const char*, ...) {}
} // namespace

// Every transformation of the program goes through the XML library's one runner, the owner of libxslt's process-wide
// slots. A transformation of these classes and one of the XML library stand in their middles at once; then each reads
// what it reads beside its source (the library's stylesheet its include and a document() of its folder, this
// stylesheet a document() it is allowed), each gets it, and afterwards libxslt's loader and error handler are the ones
// someone else had set before, never asked while ours ran.
TEST(CsXmlDocumentTest, TransformsBesideTheXmlLibrarysTransformations)
{
    Sandbox box;
    box.Write("part.xsl", "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                          "<xsl:template match='b'><i><xsl:value-of select='.'/></i></xsl:template></xsl:stylesheet>");
    box.Write("library-data.xml", "<d>LIBRARY-DATA</d>");
    box.Write("node-data.xml", "<d>NODE-DATA</d>");
    // hold(1) is the first instruction of the template, so the transformation stops at its gate
    // with the document() call still ahead. The relative names are resolved against the folder of
    // this stylesheet.
    box.Write("library.xsl", "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                             "xmlns:t='urn:velmora:test'><xsl:include href='part.xsl'/>"
                             "<xsl:output method='xml' omit-xml-declaration='yes'/><xsl:template match='/'>"
                             "<p><xsl:value-of select='t:hold(1)'/><xsl:apply-templates select='a/b'/>"
                             "<xsl:value-of select=\"document('library-data.xml')\"/></p></xsl:template>"
                             "</xsl:stylesheet>");
    const std::string nodeStylesheet = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                                       "xmlns:t='urn:velmora:test'><xsl:output method='text'/><xsl:template match='/'>"
                                       "<xsl:value-of select='t:hold(2)'/>[<xsl:value-of select=\"document('" +
                                       box.File("node-data.xml") + "')\"/>]</xsl:template></xsl:stylesheet>";
    xsltSetLoaderFunc(ForeignLoader);
    // Only its address matters: it is a context value that nobody else can have set, so finding it
    // again later shows that the handler's context was put back too.
    int errorMarker = 0;
    xsltSetGenericErrorFunc(&errorMarker, ForeignError);
    // These are read after the foreign functions have been set, so they hold the state that must
    // be back in place once both transformations are over.
    const xsltDocLoaderFunc loaderBefore = xsltDocDefaultLoader;
    const xmlGenericErrorFunc errorBefore = xsltGenericError;
    void* const errorContextBefore = xsltGenericErrorContext;

    // The XML library stays started until both threads have gone: libxml2 frees a thread's own state at its end only
    // while it is started.
    CsXmlDocPtr layerHold;
    XsltHold::Gate libraryGate;
    XsltHold::Gate nodeGate;
    // Row 1 comes from the library's stylesheet and row 2 from the node's. The hook refers to the
    // gates, so it is declared after them and destroyed before them.
    XsltHold::Scope hook([&](int row) { (row == 1 ? libraryGate : nodeGate).Pass(); });
    std::string libraryResult;
    std::thread library(
        [&]()
        {
            CsXmlDocPtr doc;
            doc->SetIndent(0);
            EXPECT_EQ(1, doc->Load(CString("<a><b>x</b></a>"), 1));
            libraryResult = doc->XsltTransform(CString(box.File("library.xsl"))).GetString();
        });
    ASSERT_TRUE(libraryGate.WaitUntilHeld(1)) << "the library's transformation never started";
    std::string nodeResult;
    std::thread node(
        [&]()
        {
            auto source = CreateDocument();
            auto style = CreateDocument();
            // The node's stylesheet needs this permission for its document() call. Without it the
            // data would be missing from the result.
            style->SetProperty("AllowDocumentFunction", TRUE);
            EXPECT_TRUE(source->LoadXmlText("<r/>"));
            EXPECT_TRUE(style->LoadXmlText(CString(nodeStylesheet)));
            try
            {
                nodeResult = source->TransformNode(style).GetString();
            }
            catch (CsXmlException* e)
            {
                nodeResult = "<failed>";
                e->Delete();
            }
        });
    // The library's transformation is still held at its own gate here, so reaching this one shows
    // that the two are under way together and neither waits for the other to finish.
    EXPECT_TRUE(nodeGate.WaitUntilHeld(1)) << "the node's transformation never started";

    // The library's transformation ends first, while the node's is still held before its
    // document() call. If that end already put the foreign loader back, the node would read
    // through it, lose its data and raise the count.
    libraryGate.Open();
    library.join();
    nodeGate.Open();
    node.join();
    // The <i> comes from the template in part.xsl. Without the include, the built-in rules would
    // copy only the plain "x". With the indent at 0 the two parts stand directly side by side.
    EXPECT_NE(std::string::npos, libraryResult.find("<i>x</i>LIBRARY-DATA</p>")) << libraryResult;
    EXPECT_EQ("[NODE-DATA]", nodeResult);
    EXPECT_EQ(loaderBefore, xsltDocDefaultLoader);
    EXPECT_EQ(errorBefore, xsltGenericError);
    EXPECT_EQ(errorContextBefore, xsltGenericErrorContext);
    EXPECT_EQ(0, g_iForeignLoads);
    // Null puts libxslt's own loader and error handler back. Later tests would otherwise run with
    // the foreign ones, and with a context pointing to a local variable that no longer exists.
    xsltSetLoaderFunc(nullptr);
    xsltSetGenericErrorFunc(nullptr, nullptr);
}
