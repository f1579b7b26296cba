// SPDX-License-Identifier: MIT
// Hostile and unusual documents: every refusal comes with its reason, sizes are bounded, stylesheets read
// only from their own folder, and ordinary documents in other encodings still load.
#include "../common/StderrCapture.h"
#include "IsdocSamples.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXmlSchemaValidationException.h"
#include "xml/XmlExceptionCodes.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using IsdocSamples::LoadBytes;
using IsdocSamples::ReadFile;
using IsdocSamples::ScratchFolder;
using IsdocSamples::Utf16Le;

namespace
{
const char kSecret[] = "HOST-SECRET-5521";

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
    {
        text += "<e>";
    }
    for (int i = 0; i < depth; ++i)
    {
        text += "</e>";
    }
    return text;
}

// One 64 KiB entity referenced many times, with one ordinary character beside the references.
std::string EntityAmplification()
{
    std::string text = "<!DOCTYPE r [<!ENTITY big \"" + std::string(64 * 1024, 'x') + "\">]><r>a";
    for (int i = 0; i < 40000; ++i)
    {
        text += "&big;";
    }
    return text + "</r>";
}

// A start tag (end "/>": an empty element) with count attributes (or namespace declarations, prefix "xmlns:"),
// each value holding a ">".
std::string Attributes(int count, const std::string& prefix = "a", const char* name = "r", const char* end = ">")
{
    std::string tag = std::string("<") + name;
    for (int i = 0; i < count; ++i)
    {
        tag += " " + prefix + std::to_string(i) + "=\"v>" + std::to_string(i) + "\"";
    }
    return tag + end;
}

CsXmlSchemaValidationException LoadFailure(CsXmlDocPtr& doc)
{
    const CsList<CsXmlSchemaValidationException> errors = doc->GetLastValidationExceptions();
    EXPECT_EQ(1, errors.GetCount());
    return errors.GetCount() > 0 ? errors[0] : CsXmlSchemaValidationException();
}

// Restores the layer's size limit at the end of a test.
class SizeLimit
{
public:
    explicit SizeLimit(std::size_t bytes) : m_nOld(CsLibXml2Layer::GetMaxDocumentSize())
    {
        CsLibXml2Layer::SetMaxDocumentSize(bytes);
    }
    ~SizeLimit() { CsLibXml2Layer::SetMaxDocumentSize(m_nOld); }
    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;

private:
    std::size_t m_nOld;
};
} // namespace

TEST(CsXmlDocLoadTest, RefusesHostileDocumentsWithTheirReason)
{
    ScratchFolder scratch;
    const std::string secretFile = scratch.Write("secret.txt", kSecret);
    struct Case
    {
        const char* name;
        std::string text;
        int code;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"entity amplification", EntityAmplification(), XmlExceptionCodes::XML_FILE_PARSE_FAILED, "declares entities"},
        {"entity loop", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r>&a;</r>",
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, "declares entities"},
        {"external entity", "<!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + secretFile + "\">]><r>&s;</r>",
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, "declares entities"},
        {"parameter entity", "<!DOCTYPE r [<!ENTITY % p \"x\">]><r/>", XmlExceptionCodes::XML_FILE_PARSE_FAILED,
         "declares entities"},
        {"unparsed entity", "<!DOCTYPE r [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u\" NDATA n>]><r/>",
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, "declares entities"},
        {"entity of an external DTD", "<!DOCTYPE r SYSTEM \"file://" + secretFile + "\"><r>&s;</r>",
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, "refers to entities"},
        {"entity of an external DTD in an attribute", "<!DOCTYPE r SYSTEM \"r.dtd\"><r a=\"&s;\"/>",
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, "refers to entities"},
        {"too deep", Nested(300), XmlExceptionCodes::XML_FILE_PARSE_FAILED, "depth"},
        {"text node over the parser's limit", "<r>" + std::string(10 * 1000 * 1000 + 16, 'x') + "</r>",
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, "huge"},
        {"257 attributes on one tag", Attributes(257) + "</r>", XmlExceptionCodes::XML_FILE_PARSE_FAILED,
         "more than 256 attributes"},
        {"257 namespace declarations on one tag", Attributes(257, "xmlns:p") + "</r>",
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, "namespace declarations"},
        {"257 namespace declarations in scope", Attributes(200, "xmlns:p") + Attributes(57, "xmlns:q") + "</r></r>",
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, "namespace declarations"},
        {"257 attributes in UTF-16", "\xFF\xFE" + Utf16Le(Attributes(257) + "</r>"),
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, "more than 256 attributes"},
        {"UCS-4", std::string("\0\0\0<\0\0\0r\0\0\0/\0\0\0>", 16), XmlExceptionCodes::XML_FILE_PARSE_FAILED,
         "encoding"},
        {"attribute list", "<!DOCTYPE r [<!ATTLIST r a CDATA \"1\">]><r/>", XmlExceptionCodes::XML_FILE_PARSE_FAILED,
         "attribute lists"},
        {"empty", "", XmlExceptionCodes::LOAD_FAILED, "empty"},
        {"not XML", "Faktura č. 1", XmlExceptionCodes::XML_FILE_PARSE_FAILED, "no root element"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const bool fromFile : {false, true})
        {
            SCOPED_TRACE(fromFile ? "from a file" : "from a text");
            CsXmlDocPtr doc;
            EXPECT_EQ(0, LoadBytes(doc, c.text, fromFile, scratch));
            EXPECT_EQ(0, doc->IsInitialized());
            const CsXmlSchemaValidationException reason = LoadFailure(doc);
            EXPECT_EQ(c.code, reason.m_iErrorCode);
            EXPECT_NE(-1, reason.m_strMessage.Find(c.reasonPart)) << reason.m_strMessage.GetString();
            EXPECT_EQ(-1, reason.m_strMessage.Find(kSecret));
        }
    }
}

TEST(CsXmlDocLoadTest, KeepsTheFirstParseErrorWithItsPosition)
{
    CsXmlDocPtr doc;
    ASSERT_EQ(0, doc->Load(CString("<a>\n  <b></c>\n</a><"), 1));
    const CsXmlSchemaValidationException reason = LoadFailure(doc);
    EXPECT_EQ(XmlExceptionCodes::XML_FILE_PARSE_FAILED, reason.m_iErrorCode);
    EXPECT_EQ(2, reason.GetLineNumber());
    EXPECT_GT(reason.GetColumnNumber(), 0);
    EXPECT_EQ(CsXmlSchemaValidationException::ppEndTagMismatch, reason.m_iParseProblem)
        << reason.m_strMessage.GetString();
    EXPECT_NE('\n', reason.m_strMessage.Right(1)[0]);

    // A following load that succeeds leaves no record behind.
    ASSERT_EQ(1, doc->Load(CString("<a/>"), 1));
    EXPECT_EQ(0, doc->GetLastValidationExceptions().GetCount());
    EXPECT_EQ(0, CsLibXml2Layer::GetLastParseError().m_iErrorCode);
}

TEST(CsXmlDocLoadTest, SizeLimitIsASettingAndCannotBeLiftedByParseOptions)
{
    EXPECT_EQ(std::size_t{256} * 1024 * 1024, CsLibXml2Layer::GetMaxDocumentSize());
    ScratchFolder scratch;
    const std::string text = "<r>" + std::string(200, 'x') + "</r>";
    {
        SizeLimit limit(100);
        CsXmlDocPtr doc;
        EXPECT_EQ(0, doc->Load(CString(text), 1));
        EXPECT_EQ(XmlExceptionCodes::LOAD_FAILED, LoadFailure(doc).m_iErrorCode);
        EXPECT_NE(-1, LoadFailure(doc).m_strMessage.Find("limit"));
        doc->SetXmlFilePath(CString(scratch.Write("big.xml", text).c_str()));
        EXPECT_EQ(0, doc->Load());
        EXPECT_EQ(XmlExceptionCodes::LOAD_FAILED, LoadFailure(doc).m_iErrorCode);
    }
    CsXmlDocPtr doc;
    doc->SetXmlFilePath(CString(scratch.PathOf("big.xml").c_str()));
    EXPECT_EQ(1, doc->Load());

    // What a document decodes to counts as well: a byte of some encodings is several bytes of UTF-8 (two for a Czech
    // letter of ISO-8859-2, up to a dozen in TSCII), and the parser holds the UTF-8.
    const struct
    {
        const char* encoding;
        std::string body;
    } expanding[] = {
        {"ISO-8859-2", std::string(200, '\xBE')},
        {"TSCII", std::string(200, '\x82')},
    };
    for (const auto& c : expanding)
    {
        SCOPED_TRACE(c.encoding);
        const std::string declared =
            std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?><r>" + c.body + "</r>";
        const std::string path = scratch.Write("decoded.xml", declared);
        for (const std::size_t max : {declared.size() + 10, std::size_t{4096}})
        {
            SizeLimit limit(max);
            const bool fits = max > declared.size() + 10;
            CsXmlDocPtr fromFile;
            fromFile->SetXmlFilePath(CString(path.c_str()));
            EXPECT_EQ(fits ? 1 : 0, fromFile->Load()) << max;
            CsXmlDocPtr fromMemory;
            EXPECT_EQ(fits ? 1 : 0, fromMemory->Load(CString(declared), 1)) << max;
            if (!fits)
            {
                EXPECT_NE(-1, LoadFailure(fromMemory).m_strMessage.Find("limit"));
            }
        }
    }

    // XML_PARSE_HUGE from a caller does not lift the parser's limits.
    const std::string deep = Nested(300);
    xmlDoc* parsed = CsLibXml2Layer::ParseMemory(deep.data(), deep.size(), CString(), XML_PARSE_HUGE);
    EXPECT_EQ(nullptr, parsed);
    xmlFreeDoc(parsed);
}

TEST(CsXmlDocLoadTest, RefusesWhatIsNotARegularFile)
{
    ScratchFolder scratch;
    const std::string fifo = scratch.PathOf("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    std::filesystem::create_symlink(fifo, scratch.PathOf("link-to-fifo"));
    std::filesystem::create_symlink("/dev/zero", scratch.PathOf("zero"));
    using Reason = CsXmlSchemaValidationException;
    const std::pair<std::string, int> cases[] = {
        {scratch.Path().string(), Reason::lrNotRegularFile},        {fifo, Reason::lrNotRegularFile},
        {scratch.PathOf("link-to-fifo"), Reason::lrNotRegularFile}, {scratch.PathOf("zero"), Reason::lrNotRegularFile},
        {scratch.PathOf("missing.xml"), Reason::lrUnreadable},
    };
    for (const auto& [path, reason] : cases)
    {
        SCOPED_TRACE(path);
        CsXmlDocPtr doc;
        doc->SetXmlFilePath(CString(path.c_str()));
        EXPECT_EQ(0, doc->Load());
        EXPECT_EQ(XmlExceptionCodes::LOAD_FAILED, LoadFailure(doc).m_iErrorCode);
        EXPECT_EQ(reason, LoadFailure(doc).m_iReason);
    }
}

TEST(CsXmlDocLoadTest, OrdinaryDocumentsInOtherEncodingsStillLoad)
{
    const std::string czech = "Příliš žluťoučký kůň úpěl ďábelské ódy";
    // The same sentence in windows-1250 and in UTF-16LE.
    const std::string cp1250 =
        "P\xF8\xED\x6Ci\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1\x62\x65lsk\xE9 \xF3\x64y";
    const std::string utf16Bytes =
        "\xFF\xFE" + Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>" + czech + "</r>");
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF<r>" + czech + "</r>"},
        {"UTF-16 with a byte order mark", utf16Bytes},
        {"windows-1250", "<?xml version=\"1.0\" encoding=\"windows-1250\"?><r>" + cp1250 + "</r>"},
        {"DOCTYPE without entities", "<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r>" + czech + "</r>"},
        {"internal subset without entities", "<!DOCTYPE r [<!ELEMENT r (#PCDATA)>]><r>" + czech + "</r>"},
    };
    ScratchFolder scratch;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsXmlDocPtr doc;
        doc->SetXmlFilePath(CString(scratch.Write("doc.xml", c.bytes).c_str()));
        ASSERT_EQ(1, doc->Load());
        doc->SetConvertCodePage(0);
        EXPECT_EQ(CString(czech.c_str()), doc->GetText("/r").m_Value);
    }
}

// The bound counts the attributes of a start tag and the declarations in scope, and nothing that only looks like
// them: markup inside comments, CDATA sections, processing instructions, quoted values and the internal subset.
TEST(CsXmlDocLoadTest, StartTagsAreBoundedOnlyWhereTheParserReadsThem)
{
    std::string siblings = "<r>";
    for (int i = 0; i < 4; ++i)
    {
        siblings += Attributes(200, "xmlns:p", "e") + "</e>";
    }
    siblings += "</r>";
    const std::string many = Attributes(300);
    using Reason = CsXmlSchemaValidationException;
    const int loads = Reason::lrNone;
    const int attributes = Reason::lrTooManyAttributes;
    const int namespaces = Reason::lrTooManyNamespaces;
    const struct
    {
        const char* name;
        std::string text;
        int reason;
    } cases[] = {
        {"256 attributes", Attributes(256) + "</r>", loads},
        {"256 namespace declarations in scope", Attributes(200, "xmlns:p") + Attributes(56, "xmlns:q") + "</r></r>",
         loads},
        {"declarations of closed siblings leave the scope", siblings, loads},
        {"declarations of empty elements leave the scope",
         "<r>" + Attributes(200, "xmlns:p", "r", "/>") + Attributes(200, "xmlns:q") + "</r></r>", loads},
        {"in a comment", "<r><!-- " + many + " --></r>", loads},
        {"in a CDATA section", "<r><![CDATA[" + many + "]]></r>", loads},
        {"in a processing instruction", "<?pi " + many + "?><r/>", loads},
        {"in a quoted value", "<r a='" + std::string(many).replace(0, 1, "&lt;") + "'/>", loads},
        {"in the internal subset", "<!DOCTYPE r [<!-- " + many + " --><!ELEMENT r ANY>]><r/>", loads},
        {"\"=\" in a value, blanks around \"=\"", Attributes(255, "a", "r", " b = ' x = = = y '/>"), loads},
        {"names that only begin with xmlns", Attributes(200, "xmlnsx") + Attributes(200, "xmlns_") + "</r></r>", loads},
        {"after a comment with a dash and a \">\"", "<r><!-- x - > -->" + many + "</r></r>", attributes},
        {"after a comment that opens with \"-->\"", "<r><!--> <![CDATA[ -->" + many + "</r></r>", attributes},
        {"after a CDATA section ending in brackets", "<r><![CDATA[x]]]]>" + many + "</r></r>", attributes},
        {"after the internal subset", "<!DOCTYPE r [<!NOTATION n SYSTEM \">\"><!-- ] -->]>" + many + "</r>",
         attributes},
        {"a declaration with blanks before its \"=\"",
         Attributes(200, "xmlns:p") + "<r xmlns:x\n ='u'" + Attributes(56, "xmlns:q").substr(2) + "</r></r>",
         namespaces},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsXmlDocPtr doc;
        EXPECT_EQ(c.reason == loads ? 1 : 0, doc->Load(CString(c.text), 1));
        if (c.reason != loads)
        {
            EXPECT_EQ(c.reason, LoadFailure(doc).m_iReason);
        }
    }
}

namespace
{
// count parts, each made by part(i), between the root's tags.
std::string Repeated(int count, const std::function<std::string(int)>& part, const std::string& root = "<r>")
{
    std::string text = root;
    for (int i = 0; i < count; ++i)
    {
        text += part(i);
    }
    return text + "</r>";
}

// The i-th string of up to three letters and digits, all distinct.
std::string Short(int i)
{
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string text;
    do
    {
        text += kAlphabet[i % 62];
        i /= 62;
    } while (i > 0);
    return text;
}

// The i-th run of blanks, all distinct.
std::string Blanks(int i)
{
    std::string text = " ";
    for (; i > 0; i /= 3)
    {
        text += " \t\n"[i % 3];
    }
    return text;
}
} // namespace

// A document is refused, with its reason, where libxml2 keeps more distinct strings in its name dictionary, more ID
// attributes or more nodes than the bounds allow, whatever part of the document makes them and in whatever encoding;
// it loads at them. Short texts and values libxml2 keeps in their nodes, not in its dictionary: they count as nodes.
TEST(CsXmlDocLoadTest, ShapesPastWhatTheParserMayMakeAreRefusedWithTheirReason)
{
    using Reason = CsXmlSchemaValidationException;
    const int names = CsLibXml2Layer::MAX_DISTINCT_NAMES;
    const int ids = CsLibXml2Layer::MAX_ID_ATTRIBUTES;
    // The root is a node besides the parts.
    const int nodes = CsLibXml2Layer::MAX_DOCUMENT_NODES;
    const std::string elementNames = Repeated(names + 1, [](int i) { return "<n" + std::to_string(i) + "/>"; });
    std::string doctype = "<!DOCTYPE r [";
    std::string particles = "<!DOCTYPE r [<!ELEMENT r (a";
    for (int i = 0; i <= names; ++i)
    {
        doctype += "<!ELEMENT e" + std::to_string(i) + " ANY>";
    }
    for (int i = 0; i <= nodes; ++i)
    {
        particles += "|a";
    }
    std::string attributes;
    for (int i = 0; i < 255; ++i)
    {
        attributes += " a" + Short(i) + "=\"\"";
    }
    const struct
    {
        const char* name;
        std::string text;
        int reason;
    } cases[] = {
        {"distinct element names", elementNames, Reason::lrTooManyNames},
        {"distinct element names in UTF-16", "\xFF\xFE" + Utf16Le(elementNames), Reason::lrTooManyNames},
        {"distinct element names in windows-1250",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>" +
             Repeated(names + 1, [](int i) { return "<\xE8" + std::to_string(i) + "/>"; }),
         Reason::lrTooManyNames},
        {"distinct attribute names",
         Repeated(names / 8 + 1,
                  [](int i)
                  {
                      std::string tag = "<e";
                      for (int k = 0; k < 8; ++k)
                      {
                          tag += " a" + std::to_string(i * 8 + k) + "=\"1\"";
                      }
                      return tag + "/>";
                  }),
         Reason::lrTooManyNames},
        {"distinct prefixes",
         Repeated(names + 1,
                  [](int i) { return "<p" + std::to_string(i) + ":e xmlns:p" + std::to_string(i) + "=\"u\"/>"; }),
         Reason::lrTooManyNames},
        {"distinct namespaces",
         Repeated(names + 1, [](int i) { return "<e xmlns=\"urn:" + std::to_string(i) + "\"/>"; }),
         Reason::lrTooManyNames},
        {"distinct short texts", Repeated(names + 1, [](int i) { return "<e>" + Short(i) + "</e>"; }), Reason::lrNone},
        {"distinct blank texts", Repeated(names + 1, [](int i) { return "<e/>" + Blanks(i); }), Reason::lrNone},
        {"distinct short values", Repeated(names + 1, [](int i) { return "<e v='" + Short(i) + "'/>"; }),
         Reason::lrNone},
        // libxml2 keeps "a:b", "q:a:b" and "p:q:a:b" of a name "p:q:a:b", and each xml:id value.
        {"names of three colons beside xml:id values",
         Repeated(14000, [](int i) { return "<p:q:a" + std::to_string(i) + ":b/>"; }) +
             Repeated(19000, [](int i) { return "<e xml:id=\"i" + std::to_string(i) + "\"/>"; }),
         Reason::lrTooManyNames},
        {"distinct processing instructions",
         Repeated(names + 1, [](int i) { return "<?t" + std::to_string(i) + "?>"; }), Reason::lrTooManyNames},
        {"distinct declarations of the DTD", doctype + "]><r/>", Reason::lrTooManyNames},
        {"xml:id attributes", Repeated(ids + 1, [](int i) { return "<e xml:id=\"i" + std::to_string(i) + "\"/>"; }),
         Reason::lrTooManyIds},
        {"Id attributes of a namespace",
         Repeated(
             ids + 1, [](int i) { return "<e s:Id=\"i" + std::to_string(i) + "\"/>"; }, "<r xmlns:s=\"urn:s\">"),
         Reason::lrTooManyIds},
        {"empty elements", Repeated(nodes, [](int) { return "<a/>"; }), Reason::lrTooManyNodes},
        // An element of 255 attributes with empty values (no text) is 256 nodes.
        {"attributes", Repeated(nodes / 256 + 1, [&](int) { return "<e" + attributes + "/>"; }),
         Reason::lrTooManyNodes},
        {"texts", Repeated(nodes / 2 + 1, [](int) { return "<a/>x"; }), Reason::lrTooManyNodes},
        {"comments", Repeated(nodes, [](int) { return "<!---->"; }), Reason::lrTooManyNodes},
        {"processing instructions", Repeated(nodes, [](int) { return "<?a?>"; }), Reason::lrTooManyNodes},
        // libxml2 joins CDATA sections next to each other into one node.
        {"CDATA sections", Repeated(nodes / 2 + 1, [](int) { return "<![CDATA[x]]>y"; }), Reason::lrTooManyNodes},
        {"particles of a content model", particles + ")>]><r/>", Reason::lrTooManyNodes},
        {"element names below the bound", Repeated(names - 10, [](int i) { return "<n" + std::to_string(i) + "/>"; }),
         Reason::lrNone},
        {"xml:id attributes at the bound",
         Repeated(ids, [](int i) { return "<e xml:id=\"i" + std::to_string(i) + "\"/>"; }), Reason::lrNone},
        {"empty elements at the bound", Repeated(nodes - 1, [](int) { return "<a/>"; }), Reason::lrNone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsXmlDocPtr doc;
        ASSERT_EQ(c.reason == Reason::lrNone ? 1 : 0, doc->Load(CString(c.text), 1));
        if (c.reason != Reason::lrNone)
        {
            const CsXmlSchemaValidationException failure = LoadFailure(doc);
            EXPECT_EQ(XmlExceptionCodes::XML_FILE_PARSE_FAILED, failure.m_iErrorCode);
            EXPECT_EQ(c.reason, failure.m_iReason) << failure.GetMessage().GetString();
        }
    }
}

namespace
{
// The strings libxml2 keeps of a text in its name dictionary, parsed as the layer parses (less the three it puts
// there itself and the ID values it registered): its own count, read from it.
int NamesLibxml2Keeps(const std::string& text)
{
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    xmlDocPtr doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                      CsLibXml2Layer::GetParseOptions());
    EXPECT_NE(nullptr, doc);
    const int ids = doc != nullptr && doc->ids != nullptr ? xmlHashSize(static_cast<xmlHashTablePtr>(doc->ids)) : 0;
    const int names = xmlDictSize(context->dict) - 3 - ids;
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(context);
    return names;
}
} // namespace

// Names of any number of colons, their prefixes bound, unbound or none, generated: the document whose names bring
// libxml2's own dictionary to the bound loads, and one element more is refused. However libxml2 splits such a name
// (of "p:q:a:b" it keeps "a:b", "q:a:b" and the whole), the bound holds on what it keeps.
TEST(CsXmlDocLoadTest, NamesOfAnyNumberOfColonsAreBoundedAtWhatLibxml2Keeps)
{
    using Reason = CsXmlSchemaValidationException;
    std::mt19937 random(78);
    const auto pick = [&random](const std::vector<std::string>& parts)
    { return parts[std::uniform_int_distribution<std::size_t>(0, parts.size() - 1)(random)]; };
    const auto name = [&](int colons)
    {
        std::string text = pick({"p", "q", "u", "n", "xml", "é"});
        for (int i = 0; i < colons; ++i)
        {
            text += ":" + pick({"a", "b", "č", "_x", "p", "Y1"});
        }
        return text;
    };
    const std::string root = "<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\">";
    for (int colons = 0; colons <= 6; ++colons)
    {
        SCOPED_TRACE(std::to_string(colons) + " colons");
        std::vector<std::string> parts;
        const auto document = [&](std::size_t count)
        {
            while (parts.size() < count)
            {
                const std::string i = std::to_string(parts.size());
                parts.push_back("<" + name(colons) + i + " " + name(colons) + "a" + i + "=\"1\"/>");
            }
            std::string text = root;
            for (std::size_t i = 0; i < count; ++i)
            {
                text += parts[i];
            }
            return text + "</r>";
        };
        // The most parts whose names libxml2 keeps within the bound, between low (within) and high (past), found by
        // the names each kept: they grow nearly alike with each part.
        const int bound = CsLibXml2Layer::MAX_DISTINCT_NAMES;
        std::size_t low = 0;
        int lowNames = 0;
        std::size_t high = 4000;
        int highNames = 0;
        while ((highNames = NamesLibxml2Keeps(document(high))) <= bound)
        {
            low = high;
            lowNames = highNames;
            high *= 2;
        }
        while (high - low > 1)
        {
            const auto guess = low + static_cast<std::size_t>(static_cast<double>(high - low) * (bound - lowNames) /
                                                              (highNames - lowNames));
            const std::size_t middle = std::clamp(guess, low + 1, high - 1);
            const int names = NamesLibxml2Keeps(document(middle));
            if (names <= bound)
            {
                low = middle;
                lowNames = names;
            }
            else
            {
                high = middle;
                highNames = names;
            }
        }
        CsXmlDocPtr within;
        EXPECT_EQ(1, within->Load(CString(document(low)), 1));
        CsXmlDocPtr past;
        ASSERT_EQ(0, past->Load(CString(document(high)), 1));
        EXPECT_EQ(Reason::lrTooManyNames, LoadFailure(past).m_iReason);
    }
}

namespace
{
const char kReportXsl[] = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html"/>
  <xsl:template match="/">
    <html><body><p><xsl:value-of select="/r"/></p>BODY</body></html>
  </xsl:template>
</xsl:stylesheet>)";

std::string Transform(const std::string& xslPath)
{
    CsXmlDocPtr doc;
    EXPECT_EQ(1, doc->Load(CString("<r>obsah faktury</r>"), 1));
    return doc->XsltTransform(CString(xslPath.c_str())).Str();
}
} // namespace

TEST(CsXsltRunnerTest, StylesheetReadsOnlyFromItsOwnFolder)
{
    ScratchFolder scratch;
    const std::filesystem::path folder = scratch.Path() / "templates";
    std::filesystem::create_directory(folder);
    const std::string secretFile = scratch.Write("secret.xml", std::string("<s>") + kSecret + "</s>");
    scratch.Write("outside.xsl",
                  std::string(R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template name="secret">)") +
                      kSecret + "</xsl:template></xsl:stylesheet>");
    scratch.Write("templates/inside.xsl",
                  R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template name="part">INCLUDED-PART</xsl:template></xsl:stylesheet>)");
    scratch.Write("templates/data.xml", "<d>DATA-BESIDE</d>");
    std::filesystem::create_symlink(secretFile, folder / "link.xml");

    const std::string head = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)";
    const std::string page = R"(<xsl:template match="/"><html><body>BODY )";
    const std::string tail = "</body></html></xsl:template></xsl:stylesheet>";
    struct Case
    {
        const char* name;
        std::string xsl;
        // Null when the transformation must give nothing: a refused read stops it.
        const char* expected;
    };
    const Case cases[] = {
        {"include beside it",
         head + R"(<xsl:include href="inside.xsl"/>)" + page + R"(<xsl:call-template name="part"/>)" + tail,
         "INCLUDED-PART"},
        {"document() beside it", head + page + R"(<xsl:value-of select="document('data.xml')/d"/>)" + tail,
         "DATA-BESIDE"},
        {"external entity in the stylesheet",
         "<!DOCTYPE xsl:stylesheet [<!ENTITY s SYSTEM \"file://" + secretFile + "\">]>" + head + page + "&s;" + tail,
         nullptr},
        {"include outside its folder",
         head + R"(<xsl:include href="../outside.xsl"/>)" + page + R"(<xsl:call-template name="secret"/>)" + tail,
         nullptr},
        {"import by absolute path",
         head + R"(<xsl:import href=")" + scratch.PathOf("outside.xsl") + R"("/>)" + page +
             R"(<xsl:call-template name="secret"/>)" + tail,
         nullptr},
        {"document() of a local file",
         head + page + R"(<xsl:value-of select="document('file://)" + secretFile + R"(')/s"/>)" + tail, nullptr},
        {"document() through a link out of the folder",
         head + page + R"(<xsl:value-of select="document('link.xml')/s"/>)" + tail, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string xsl = (folder / "page.xsl").string();
        scratch.Write("templates/page.xsl", c.xsl);
        const std::string result = Transform(xsl);
        EXPECT_EQ(std::string::npos, result.find(kSecret)) << result;
        if (c.expected != nullptr)
        {
            EXPECT_NE(std::string::npos, result.find(c.expected)) << result;
        }
        else
        {
            EXPECT_TRUE(result.empty()) << result;
        }
    }
    // An ordinary stylesheet still works.
    EXPECT_NE(std::string::npos, Transform(scratch.Write("templates/report.xsl", kReportXsl)).find("obsah faktury"));
}

// The page's own functions walk element children only: called on any other kind of node a stylesheet can reach
// (a namespace node, which is no tree node at all, an attribute, a text, a comment, the document) they find no number
// rather than reading the node as what it is not.
TEST(CsXsltRunnerTest, PageFunctionsFindNoNumberBelowNodesThatHoldNoElements)
{
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.Path() / "templates");
    const struct
    {
        const char* name;
        const char* select;
        const char* expected;
    } cases[] = {
        {"namespace nodes", "namespace::*", "[|0]"},
        {"attributes", "@*", "[|0]"},
        {"texts", "text()", "[|0]"},
        {"comments", "comment()", "[|0]"},
        {"elements (the line itself)", "self::*", "[1,50|3.5]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string xsl = scratch.Write(
            "templates/page.xsl",
            std::string(R"x(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:vm="urn:velmora:xslt" xmlns:i="urn:i">
  <xsl:output method="html"/>
  <xsl:template match="/"><html><body>BODY
    <xsl:for-each select="/i:r/i:l"><xsl:for-each select=")x") +
                c.select +
                R"x("><xsl:if test="position() = 1">[<xsl:value-of select="vm:child-decimal('a', 2)"/>|<xsl:value-of
      select="vm:number-width(., 'a', 2)"/>]</xsl:if></xsl:for-each></xsl:for-each>
  </body></html></xsl:template></xsl:stylesheet>)x");
        CsXmlDocPtr doc;
        ASSERT_EQ(1, doc->Load(CString(R"(<r xmlns="urn:i" x="1"><l y="2">t<!--c--><a>1.5</a></l></r>)"), 1));
        const std::string result = doc->XsltTransform(CString(xsl.c_str())).Str();
        EXPECT_NE(std::string::npos, result.find(c.expected)) << result;
    }
}

TEST(CsXsltRunnerTest, DocumentFunctionParsesWhatItReadsAsEveryDocumentIsParsed)
{
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.Path() / "templates");
    scratch.Write("templates/plain.xml", "<d>PLAIN-DATA</d>");
    scratch.Write("templates/entity.xml", "<!DOCTYPE d [<!ENTITY e \"EXPANDED-ENTITY\">]><d>&e;</d>");
    scratch.Write("templates/malformed.xml", "<d>BROKEN<d></d>");
    struct Case
    {
        const char* file;
        // Null when the transformation must give nothing: what document() may not read stops it, as a refused read.
        const char* expected;
    };
    const Case cases[] = {
        {"plain.xml", "PLAIN-DATA"},
        {"entity.xml", nullptr},
        {"malformed.xml", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string xsl =
            scratch.Write("templates/page.xsl",
                          std::string(R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><html><body>BODY <xsl:value-of select="document(')") +
                              c.file + R"(')/d"/></body></html></xsl:template></xsl:stylesheet>)");
        TestSupport::StderrCapture stderrCapture;
        const std::string result = Transform(xsl);
        EXPECT_EQ("", stderrCapture.Text());
        EXPECT_EQ(std::string::npos, result.find("EXPANDED")) << result;
        if (c.expected != nullptr)
        {
            EXPECT_NE(std::string::npos, result.find(c.expected)) << result;
        }
        else
        {
            EXPECT_TRUE(result.empty()) << result;
        }
    }
}

TEST(CsXsltRunnerTest, StylesheetInsideARegisteredRootReadsFromTheWholeRoot)
{
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.Path() / "program" / "Xsl");
    std::filesystem::create_directories(scratch.Path() / "program" / "XslSk");
    scratch.Write("secret.xml", std::string("<s>") + kSecret + "</s>");
    scratch.Write("program/Xsl/core.xsl",
                  R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><html><body>CORE <xsl:value-of select="/r"/></body></html></xsl:template></xsl:stylesheet>)");
    const std::string page =
        scratch.Write("program/XslSk/page.xsl",
                      R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="../Xsl/core.xsl"/></xsl:stylesheet>)");
    const std::string leak =
        scratch.Write("program/XslSk/leak.xsl",
                      R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><html><body><xsl:value-of select="document('../../secret.xml')/s"/></body></html></xsl:template></xsl:stylesheet>)");

    // A sibling folder is outside the stylesheet's own folder until the program registers its root.
    EXPECT_EQ("", Transform(page));
    CsLibXml2Layer::AddStylesheetRoot(CString((scratch.Path() / "program").string().c_str()));
    EXPECT_NE(std::string::npos, Transform(page).find("CORE obsah faktury"));
    // The root bounds the reads as the own folder did.
    EXPECT_EQ(std::string::npos, Transform(leak).find(kSecret));
}
