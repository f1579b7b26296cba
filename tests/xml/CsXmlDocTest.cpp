// SPDX-License-Identifier: MIT
#include "xml/CsXmlDoc.h"

#include "IsdocSamples.h"
#include "xml/CsGenericXmlException.h"
#include "xml/CsXmlNodeTypes.h"
#include "xml/CsXsltStop.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace
{
// The sample documents use one of two namespace URIs. A sample whose listed version starts with
// "5" has this one, the rest that have a namespace have NS6.
constexpr const char* NS5 = "http://isdoc.cz/namespace/invoice";
constexpr const char* NS6 = "http://isdoc.cz/namespace/2013";

// The prefix is inv whichever URI is passed, so the same XPath texts serve documents of both
// namespaces. The result has the "xmlns:prefix=uri" form that SetSelectionNamespace() takes.
CString Selection(const char* uri)
{
    return CString("xmlns:inv=") + uri;
}

// The 1 passed to Load() takes the bytes as they are, so the parser goes by the XML declaration;
// with 0 they would first be converted from the target code page. A failed load is recorded with
// EXPECT because the ASSERT macros need a function returning void, so the caller goes on with a
// document that has no tree.
CsXmlDocPtr LoadText(const std::string& xml)
{
    CsXmlDocPtr doc;
    EXPECT_EQ(1, doc->Load(CString(xml.c_str()), 1));
    return doc;
}

// With canonical left at -1 the document's own SetCanonical() setting decides the form; 0 or 1 is
// passed on and decides it for this one call.
std::string SaveText(const CsXmlDocPtr& doc, int canonical = -1)
{
    CString out;
    const int saved = canonical < 0 ? doc->SaveToString(out) : doc->SaveToString(out, canonical);
    EXPECT_EQ(1, saved);
    // The length is taken from the CString rather than from a terminating zero, so the comparison
    // covers the whole output.
    return std::string(out.GetString(), static_cast<std::size_t>(out.GetLength()));
}

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa". A tag such as "<InvoiceLine>" cannot overlap itself, and its
// closing bracket keeps "<InvoiceLines>" out of the count.
std::size_t CountOf(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
    {
        ++count;
    }
    return count;
}

// Gives the error code of the exception the action throws, or 0 when it throws nothing. Exceptions
// of another type pass through and fail the test in googletest.
int CodeOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (CsGenericXmlException* e)
    {
        // The exception arrives as a pointer that the catcher has to release, so the code is
        // copied out before Delete() ends the object.
        const int code = e->m_iErrorCode;
        e->Delete();
        return code;
    }
    return 0;
}
} // namespace

TEST(CsXmlDocTest, NewDocumentHasTreeWithoutRoot)
{
    CsXmlDocPtr doc;
    // Being initialized means having a tree, not having a root element: the state is 1 here
    // although every query below comes back null or with a count of 0.
    EXPECT_EQ(1, doc->IsInitialized());
    EXPECT_EQ(nullptr, doc->GetUnderlyingNode());
    EXPECT_EQ(CsCPConverter::cpUtf8, doc->GetSourceCodePage());
    EXPECT_EQ(CsXmlNodeTypes::DOCUMENT, doc->GetNodeType());
    EXPECT_EQ(nullptr, doc->GetDocumentRootElement().Ptr());
    EXPECT_EQ(nullptr, doc->SelectNode("*").Ptr());
    EXPECT_EQ(0, doc->SelectNodes("//*").GetCount());
    // Indenting no longer needs a second parse, so a tree without a root saves in both modes.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", SaveText(doc));
    doc->SetIndent(0);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", SaveText(doc));
}

TEST(CsXmlDocTest, DocumentCreatedInTheAnsiCodePageIsWrittenAndDeclaredAsUtf8)
{
    // ANSI text is UTF-8 on this platform, so its bytes must not be labelled windows-1250.
    CsXmlDocPtr doc;
    doc->CreateNewDocument("xml", CsCPConverter::cpAnsi);
    doc->AppendChild(doc->CreateFreeElement("r", CString("Žluťoučký kůň")));
    doc->SetIndent(0);
    const std::string text = SaveText(doc);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r>Žluťoučký kůň</r>\n", text);
    CsXmlDocPtr back = LoadText(text);
    // With conversion off the value is handed out in UTF-8, which is what the literal in this
    // source is compared as.
    back->SetConvertCodePage(0);
    EXPECT_EQ(CString("Žluťoučký kůň"), back->GetText("/r").m_Value);
}

TEST(CsXmlDocTest, LoadsEveryRealSampleAndSelectsWithTheNamespaceOfItsVersion)
{
    for (const auto& sample : IsdocSamples::kSamples)
    {
        SCOPED_TRACE(sample.file);
        // The sample table also lists files with other extensions, which are not plain XML
        // documents to load here.
        if (!std::string(sample.file).ends_with(".isdoc"))
        {
            continue;
        }
        const std::string path = IsdocSamples::SharedPath(std::string("samples/") + sample.file);
        CsXmlDocPtr doc(new CsXmlDoc(CString(path.c_str())));
        ASSERT_EQ(1, doc->Load());
        EXPECT_EQ(CsCPConverter::cpUtf8, doc->GetSourceCodePage());

        const CString uri = doc->GetDocumentRootElement()->GetCurrentNSURL();
        // A root without a namespace gives nothing to register under inv, so the selections below
        // would not apply to it.
        if (uri.IsEmpty())
        {
            continue;
        }
        ASSERT_TRUE(uri == NS5 || uri == NS6);
        EXPECT_EQ(std::string(sample.version).starts_with("5") ? NS5 : NS6, std::string(uri.GetString()));
        // Without the prefix registered nothing is selected.
        EXPECT_EQ(nullptr, doc->SelectNode("//inv:ID").Ptr());
        doc->SetSelectionNamespace(Selection(uri));
        // The raw bytes are read beside the parsed document so that the line count further down
        // comes from plain text search and not from the parser being tested.
        const std::string text = IsdocSamples::ReadFile(path);
        // The pattern * matches a root of any name in any namespace, so this finds the root
        // without depending on the prefix.
        CsXmlNodePtr root = doc->SelectNode("/*");
        ASSERT_NE(nullptr, root.Ptr());
        const CString rootName = root->GetNodeName();
        // The table has documents with other roots as well; the elements asked for below are
        // checked just for invoices.
        if (rootName == "Invoice")
        {
            EXPECT_NE(nullptr, doc->SelectNode("//inv:Invoice").Ptr());
            // A path without a leading slash starts at the root element, so InvoiceLines is looked
            // for directly under Invoice. The comparison holds as long as the samples write the
            // tag without attributes or prefix.
            EXPECT_EQ(CountOf(text, "<InvoiceLine>"),
                      static_cast<std::size_t>(doc->SelectNodes("inv:InvoiceLines/inv:InvoiceLine").GetCount()));
            EXPECT_EQ(0, doc->GetText("inv:DocumentType").m_iStatus);
            EXPECT_TRUE(doc->GetDateTime("inv:IssueDate").HasValue());
            EXPECT_TRUE(doc->GetDecimal("inv:LegalMonetaryTotal/inv:PayableAmount").HasValue());
        }
    }
}

TEST(CsXmlDocTest, ReadsValuesOfA5xAndA6xSample)
{
    CsXmlDocPtr v5(new CsXmlDoc(CString(IsdocSamples::SharedPath("samples/czreg_invoice.isdoc").c_str())));
    ASSERT_EQ(1, v5->Load());
    v5->SetSelectionNamespace(Selection(NS5));
    // The same document is read through a path from anywhere in the tree and, in the next check,
    // through one relative to the root element.
    EXPECT_EQ(CString("41010018"), v5->GetText("//inv:Invoice/inv:ID").m_Value);
    EXPECT_EQ(CString("Klariská"),
              v5->GetText("inv:AccountingSupplierParty/inv:Party/inv:PostalAddress/inv:StreetName").m_Value);
    const COleDateTime issued = v5->GetDateTime("inv:IssueDate").m_Value;
    EXPECT_EQ(2011, issued.GetYear());
    EXPECT_EQ(8, issued.GetMonth());
    EXPECT_EQ(31, issued.GetDay());

    CsXmlDocPtr v6(new CsXmlDoc(CString(IsdocSamples::SharedPath("samples/isdoc4j_minimal-invoice.isdoc").c_str())));
    ASSERT_EQ(1, v6->Load());
    v6->SetSelectionNamespace(Selection(NS6));
    EXPECT_EQ(CString("2026-0001"), v6->GetText("inv:ID").m_Value);
    // The value alone cannot tell "false" from "nothing read", as both can show 0. The null flag
    // being 0 as well is what proves that a false was read.
    const CsNullable<int> vat = v6->GetBool("inv:VATApplicable");
    EXPECT_EQ(0, vat.m_Value);
    EXPECT_EQ(0, vat.m_bNull);
    EXPECT_EQ(1, v6->GetInt("inv:DocumentType").m_Value);
    // An empty element: present, but no usable value.
    const CsNullable<CString> empty = v6->GetText("inv:ElectronicPossibilityAgreementReference");
    EXPECT_EQ(3, empty.m_iStatus);
    EXPECT_EQ(1, empty.m_bNull);
}

TEST(CsXmlDocTest, LoadFailuresLeaveTheDocumentEmpty)
{
    IsdocSamples::ScratchFolder folder;
    // A case either passes its content as text or goes through a file. Empty content together with
    // isFile means that no file is written at all, so the path leads nowhere.
    const struct
    {
        const char* name;
        std::string content;
        bool isFile;
    } cases[] = {
        {"malformed text", "<r><a></r>", false},
        {"declaration only", "<?xml version=\"1.0\"?>", false},
        {"empty text", "", false},
        {"malformed file", "<r>", true},
        {"missing file", "", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new document starts with a tree and reports itself initialized, so the 0 expected
        // after the load shows that the failure took that tree away.
        CsXmlDocPtr doc;
        int loaded = 0;
        if (c.isFile)
        {
            const std::string path =
                c.content.empty() ? folder.PathOf("missing.xml") : folder.Write("bad.xml", c.content);
            doc->SetXmlFilePath(path.c_str());
            loaded = doc->Load();
        }
        else
        {
            loaded = doc->Load(CString(c.content.c_str()), 1);
        }
        EXPECT_EQ(0, loaded);
        EXPECT_EQ(0, doc->IsInitialized());
        EXPECT_EQ(nullptr, doc->SelectNode("/*").Ptr());
        CString out;
        EXPECT_EQ(0, doc->SaveToString(out));
        EXPECT_TRUE(out.IsEmpty());
    }
}

TEST(CsXmlDocTest, RefusesExternalEntitiesAndTheNetwork)
{
    IsdocSamples::ScratchFolder folder;
    // The entity x points at a file that really exists and holds a known word, so its expansion
    // would be visible in the text or in the value of a.
    const std::string secret = folder.Write("secret.txt", "TOPSECRET");
    const std::string xml = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret +
                            "\"><!ENTITY y SYSTEM \"http://127.0.0.1:9/x\">]><r><a>&x;</a><b>&y;</b></r>";
    CsXmlDocPtr doc;
    // The result of the load is left unchecked on purpose: refusing the document and loading it
    // without the entities' content both satisfy the checks that follow.
    doc->Load(CString(xml.c_str()), 1);
    CString out;
    doc->SaveToString(out);
    EXPECT_EQ(std::string::npos, std::string(out.GetString()).find("TOPSECRET"));
    EXPECT_NE(CString("TOPSECRET"), doc->GetText("a").m_Value);
}

TEST(CsXmlDocTest, SelectionNamespacesSkipEntriesWithoutPrefix)
{
    CsXmlDocPtr doc = LoadText("<r xmlns='urn:a'><x xmlns='urn:b'/><y xmlns='urn:c'/></r>");
    // Entries are separated by blanks, and two blanks in a row do no harm. "xmlns=urn:b" and
    // "junk" name no prefix and are passed over, while the entry after them still counts, as the
    // selection of c:y shows.
    doc->SetSelectionNamespace("xmlns:a=urn:a  xmlns=urn:b junk xmlns:c=urn:c");
    EXPECT_NE(nullptr, doc->SelectNode("/a:r").Ptr());
    EXPECT_NE(nullptr, doc->SelectNode("c:y").Ptr());
    // In XPath 1.0 a name without a prefix matches elements in no namespace, whatever default
    // namespace the document declares, so x in urn:b is not found.
    EXPECT_EQ(nullptr, doc->SelectNode("x").Ptr());
    doc->ClearSelectionNamespace();
    EXPECT_EQ(nullptr, doc->SelectNode("/a:r").Ptr());
}

TEST(CsXmlDocTest, DirectValuesOfTheDocumentRaise)
{
    CsXmlDocPtr doc = LoadText("<r><a>1</a></r>");
    // Without a path these getters would have to turn the whole document into one number, truth
    // value or date. CodeOf() would give 0 if one of them returned normally.
    EXPECT_EQ(XmlExceptionCodes::GET_DIRECT_VALUE, CodeOf([&] { doc->GetDecimal(); }));
    EXPECT_EQ(XmlExceptionCodes::GET_DIRECT_VALUE, CodeOf([&] { doc->GetInt(); }));
    EXPECT_EQ(XmlExceptionCodes::GET_DIRECT_VALUE, CodeOf([&] { doc->GetDouble(); }));
    EXPECT_EQ(XmlExceptionCodes::GET_DIRECT_VALUE, CodeOf([&] { doc->GetBool(); }));
    EXPECT_EQ(XmlExceptionCodes::GET_DIRECT_VALUE, CodeOf([&] { doc->GetDateTime(); }));
    // The XPath forms read as for any node; the text of the document is the document.
    EXPECT_EQ(1, doc->GetInt("a").m_Value);
    const CsNullable<CString> text = doc->GetText();
    EXPECT_EQ(0, text.m_iStatus);
    EXPECT_NE(std::string::npos, std::string(text.m_Value.GetString()).find("<a>1</a>"));
}

TEST(CsXmlDocTest, LoadOfTextConvertsFromTheTargetCodePageUnlessAsIs)
{
    // "Žluťoučký" in windows-1250.
    const std::string cp1250 = "<r>\x8Elu\x9Dou\xE8k\xFD</r>";
    CsXmlDocPtr doc;
    doc->SetTargetCodePage(CsCPConverter::cpWindows1250);
    // The 0 asks for conversion from the target code page, which therefore has to be set before
    // the load. The text has no declaration, so unconverted these bytes would be parsed as UTF-8,
    // which they are not.
    ASSERT_EQ(1, doc->Load(CString(cp1250.c_str()), 0));
    doc->SetConvertCodePage(0);
    EXPECT_EQ(CString("Žluťoučký"), doc->GetText("/r").m_Value);
    // The tree stays as it was; the switch changes just the form in which values are handed out.
    // The same node now gives the windows-1250 bytes it was loaded from.
    doc->SetConvertCodePage(1);
    EXPECT_EQ(CString(("\x8Elu\x9Dou\xE8k\xFD")), doc->GetText("/r").m_Value);
}

TEST(CsXmlDocTest, SavesIndentedPlainAndCanonical)
{
    CsXmlDocPtr doc = LoadText("<?xml version=\"1.0\"?><r b='2' a='1'><!--c--><x><y>t</y></x><z/></r>");
    // The source declares no encoding, yet the output names the one it is written in. The
    // attributes keep their source order, b before a, and the text ends with a newline, unlike the
    // canonical form.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<r b=\"2\" a=\"1\">\n  <!--c-->\n  <x>\n    <y>t</y>\n  </x>\n  <z/>\n</r>\n",
              SaveText(doc));
    // Canonical output shows the indentation as well, has no declaration, keeps comments and orders attributes.
    EXPECT_EQ("<r a=\"1\" b=\"2\">\n  <!--c-->\n  <x>\n    <y>t</y>\n  </x>\n  <z></z>\n</r>", SaveText(doc, 1));
    // Two indented saves have gone before, so getting the text back without added blanks also
    // shows that indenting does not leave blanks in the tree.
    doc->SetIndent(0);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r b=\"2\" a=\"1\"><!--c--><x><y>t</y></x><z/></r>\n",
              SaveText(doc));
    // The setting replaces the argument used above: SaveText() without a second argument now gives
    // the canonical form.
    doc->SetCanonical(1);
    EXPECT_EQ("<r a=\"1\" b=\"2\"><!--c--><x><y>t</y></x><z></z></r>", SaveText(doc));
}

TEST(CsXmlDocTest, IndentingAnIndentedSampleChangesNothing)
{
    for (const char* file : {"czreg_invoice.isdoc", "isdoc2ubl_example1.isdoc", "isdoc4j_minimal-invoice.isdoc"})
    {
        SCOPED_TRACE(file);
        CsXmlDocPtr doc(new CsXmlDoc(CString(IsdocSamples::SharedPath(std::string("samples/") + file).c_str())));
        ASSERT_EQ(1, doc->Load());
        const std::string indented = SaveText(doc);
        // The samples are indented already, so indenting them again changes nothing but the declaration.
        doc->SetIndent(0);
        // Without indenting, the blanks kept in the tree from the file are written as they are, so
        // equal texts mean the formatter lays the samples out just as the files do.
        EXPECT_EQ(SaveText(doc), indented);
        CsXmlDocPtr again = LoadText(indented);
        EXPECT_EQ(indented, SaveText(again));
    }
}

TEST(CsXmlDocTest, DeclarationNamesTheEncodingOfTheBytes)
{
    CsXmlDocPtr doc = LoadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>Žluťoučký kůň €</r>");
    doc->SetIndent(0);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r>Žluťoučký kůň €</r>\n", SaveText(doc));

    doc->SetTargetCodePage(CsCPConverter::cpWindows1250);
    const std::string cp1250 = SaveText(doc);
    // The euro sign exists in windows-1250 (0x80).
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<r>\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 \x80</r>\n",
              cp1250);
    // What the text says of itself is true: it reads back to the same characters.
    CsXmlDocPtr back = LoadText(cp1250);
    back->SetConvertCodePage(0);
    EXPECT_EQ(CString("Žluťoučký kůň €"), back->GetText("/r").m_Value);

    // A character the code page lacks survives as a character reference.
    doc->SetTargetCodePage(CsCPConverter::cpIso8859_1);
    // ISO 8859-1 has ý but not ř, ů or €, for example, so this text mixes plain bytes with
    // character references.
    const std::string latin1 = SaveText(doc);
    EXPECT_NE(std::string::npos, latin1.find("encoding=\"ISO-8859-1\""));
    CsXmlDocPtr back1 = LoadText(latin1);
    back1->SetConvertCodePage(0);
    EXPECT_EQ(CString("Žluťoučký kůň €"), back1->GetText("/r").m_Value);

    // Without output conversion the bytes stay UTF-8, and so does the declaration.
    doc->SetConvertOutputXMLString(0);
    EXPECT_NE(std::string::npos, SaveText(doc).find("encoding=\"utf-8\"?>\n<r>Žluťoučký"));
}

// A document many times longer than libxml2's blocks of output, with characters of two and three bytes across their
// edges: its text is in every form the bytes its file gets, in another code page the same characters, and a
// transformation's result is the same text with a stop as without.
TEST(CsXmlDocTest, ALongDocumentsTextIsItsFilesBytesInEveryForm)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><faktura>";
    // The run of 0 to 6 letters x shifts the characters of several bytes from line to line, so
    // they fall at differing offsets against the block edges. Even the shortest line takes 68
    // bytes, which puts the document above 200000.
    for (int line = 0; line < 3000; ++line)
    {
        xml += "<radek c=\"" + std::to_string(line) + "\"><popis>Žluťoučký kůň" + std::string(line % 7, 'x') +
               " €</popis><!--ř--></radek>";
    }
    xml += "</faktura>";
    IsdocSamples::ScratchFolder folder;
    const std::string path = folder.PathOf("out.xml");
    struct Form
    {
        const char* name;
        int indent;
        int canonical;
    };
    for (const Form& form :
         {Form{"indented", 1, 0}, Form{"as read", 0, 0}, Form{"canonical, indented", 1, 1}, Form{"canonical", 0, 1}})
    {
        SCOPED_TRACE(form.name);
        CsXmlDocPtr doc = LoadText(xml);
        doc->SetIndent(form.indent);
        const std::string text = SaveText(doc, form.canonical);
        ASSERT_GT(text.size(), 100000u);
        ASSERT_EQ(1, doc->Save(path.c_str(), form.canonical));
        // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of this length.
        EXPECT_TRUE(IsdocSamples::ReadFile(path) == text);
    }

    CsXmlDocPtr doc = LoadText(xml);
    doc->SetIndent(0);
    std::string utf8 = SaveText(doc);
    doc->SetTargetCodePage(CsCPConverter::cpWindows1250);
    std::string cp1250 = SaveText(doc);
    const std::string declared = "encoding=\"windows-1250\"";
    const std::size_t declaration = cp1250.find(declared);
    ASSERT_NE(std::string::npos, declaration);
    // The declaration is the one place where the two texts rightly differ. It is made equal before
    // decoding, which works on the bytes because the name is plain ASCII in both code pages.
    cp1250.replace(declaration, declared.size(), "encoding=\"utf-8\"");
    // Twice the size is enough: the shortest line has 59 bytes in windows-1250 and grows by 9 to
    // 68, one byte for each of seven letters and two for the euro sign.
    std::string converted(2 * cp1250.size(), '\0');
    iconv_t toUtf8 = iconv_open("UTF-8", "WINDOWS-1250");
    ASSERT_NE(reinterpret_cast<iconv_t>(-1), toUtf8);
    char* in = cp1250.data();
    std::size_t inLeft = cp1250.size();
    char* out = converted.data();
    std::size_t outLeft = converted.size();
    // iconv() returns this value when it meets an invalid sequence or runs out of room, so the
    // check also confirms that the buffer sufficed.
    EXPECT_NE(static_cast<std::size_t>(-1), iconv(toUtf8, &in, &inLeft, &out, &outLeft));
    iconv_close(toUtf8);
    // outLeft is the part of the buffer left unused; cutting it off leaves the converted bytes
    // alone for the comparison.
    converted.resize(converted.size() - outLeft);
    EXPECT_TRUE(converted == utf8);

    // The stylesheet copies every node and attribute. The raw string needs its delimiter x because
    // the text contains a closing parenthesis followed by a quote, which would end a plain raw
    // string.
    const std::string copy = folder.Write("copy.xsl", R"x(<xsl:stylesheet version="1.0"
        xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:output method="xml" encoding="UTF-8" indent="yes"/>
        <xsl:template match="@*|node()"><xsl:copy><xsl:apply-templates select="@*|node()"/></xsl:copy></xsl:template>
        </xsl:stylesheet>)x");
    CsXmlDocPtr source = LoadText(xml);
    source->SetConvertCodePage(0);
    const CString unstopped = source->XsltTransform(CString(copy.c_str()));
    ASSERT_GT(unstopped.GetLength(), 100000);
    // The stop is attached but not requested, so the transformation has to run to its end and give
    // the same text.
    source->SetXsltStop(std::make_shared<CsXsltStop>());
    EXPECT_TRUE(source->XsltTransform(CString(copy.c_str())) == unstopped);
}

// A save with the address space bounded at 8 MB past what the process holds: 0 when it failed as a save does, 2 when
// it said it saved, 3 when it threw. In ISO 8859-1 each "č" is written as a character reference, so the text takes
// some 12 MB where the tree holds 4 (room for a copy of the tree, none for the text).
int SaveWithoutRoomToGrow(int indent)
{
    // The letter takes two bytes in UTF-8, so 2000 elements of 1000 letters make 4 MB in the tree.
    // As "&#269;" it takes six, which makes the 12 MB of output.
    std::string letters;
    for (int i = 0; i < 1000; ++i)
    {
        letters += "č";
    }
    std::string xml = "<r>";
    for (int i = 0; i < 2000; ++i)
    {
        xml += "<a>" + letters + "</a>";
    }
    xml += "</r>";
    CsXmlDocPtr doc = LoadText(xml);
    doc->SetIndent(indent);
    doc->SetTargetCodePage(CsCPConverter::cpIso8859_1);
    // Swapping with an empty string gives the buffer up, where clear() may keep it. It happens
    // before the measurement so that the source text is not counted into the bound.
    std::string().swap(xml);
    // The first number in this file is the size of the whole address space in pages, the same
    // quantity RLIMIT_AS bounds in bytes.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const rlim_t bound = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (8 << 20);
    // The hard limit goes down together with the soft one, and an ordinary process cannot raise it
    // again, so this function must run in a process that ends afterwards.
    const rlimit limit{bound, bound};
    setrlimit(RLIMIT_AS, &limit);
    try
    {
        CString out;
        // A save that reports failure but leaves part of the text in out also counts as 2, since a
        // failed save has to leave it empty.
        return doc->SaveToString(out) == 0 && out.IsEmpty() ? 0 : 2;
    }
    catch (...)
    {
        return 3;
    }
}

// A text that cannot grow ends the save as a failed one: nothing unwinds through libxml2's frames, which an exception
// would leave half-done. In a child process, which alone has its memory bounded; the sanitizers' allocator ends a
// process whose memory runs out instead of failing the allocation.
TEST(CsXmlDocTest, ASaveWhoseTextCannotGrowFailsWithoutThrowing)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' allocator does not fail an allocation";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizers' allocator does not fail an allocation";
#endif
#endif
    for (const int indent : {0, 1})
    {
        SCOPED_TRACE(indent);
        // EXPECT_EXIT runs the statement in a child process. _Exit() ends it with the function's
        // result as exit code, without running destructors of static objects or exit handlers
        // under the exhausted memory.
        EXPECT_EXIT(std::_Exit(SaveWithoutRoomToGrow(indent)), ::testing::ExitedWithCode(0), "");
    }
}

TEST(CsXmlDocTest, SavesToFileAndReplacesAnExistingOneWhole)
{
    IsdocSamples::ScratchFolder folder;
    const std::string path = folder.Write("out.xml", "old content");
    // These permissions differ from what a new file gets under a common umask, so finding them
    // after the save shows they were carried over to the replacement.
    chmod(path.c_str(), 0640);
    CsXmlDocPtr doc = LoadText("<r><a>1</a></r>");
    ASSERT_EQ(1, doc->Save(path.c_str()));
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<r>\n  <a>1</a>\n</r>\n", IsdocSamples::ReadFile(path));
    struct stat info
    {
    };
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 0777);
    ASSERT_EQ(1, doc->Save(path.c_str(), 1));
    EXPECT_EQ("<r>\n  <a>1</a>\n</r>", IsdocSamples::ReadFile(path));
    // A new file has the permissions of any new file under the umask, which the save leaves as it was.
    const mode_t saved = umask(007);
    ASSERT_EQ(1, doc->Save(folder.PathOf("new.xml").c_str()));
    EXPECT_EQ(007u, umask(saved));
    ASSERT_EQ(0, stat(folder.PathOf("new.xml").c_str(), &info));
    EXPECT_EQ(0660u, info.st_mode & 0777);
    // Removed so that the count at the end has just out.xml and the directory to find.
    std::filesystem::remove(folder.PathOf("new.xml"));

    // A target that cannot be replaced: nothing changes and no temporary file stays behind.
    std::filesystem::create_directory(folder.PathOf("dir"));
    // The two targets fail for different reasons: this one is a directory, the next lies in a
    // folder that does not exist.
    EXPECT_EQ(0, doc->Save(folder.PathOf("dir").c_str()));
    EXPECT_EQ(0, doc->Save(folder.PathOf("missing/out.xml").c_str()));
    // A document made with a path but not loaded has no tree, so its save must fail before it
    // touches the existing file.
    CsXmlDocPtr empty(new CsXmlDoc(CString("unused")));
    EXPECT_EQ(0, empty->Save(path.c_str()));
    EXPECT_EQ("<r>\n  <a>1</a>\n</r>", IsdocSamples::ReadFile(path));
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    {
        ++entries;
    }
    // The two are out.xml and dir; a temporary file left by one of the failed saves would raise
    // the number.
    EXPECT_EQ(2, entries);
}

TEST(CsXmlDocTest, ReadOnlyCopyKeepsSettingsAndStillCountsChildren)
{
    CsXmlDocPtr doc = LoadText("<r><a>1</a><a>2</a><!--c-->text</r>");
    doc->SetSelectionNamespace("xmlns:x=urn:x");
    doc->SetIndent(0);
    CsXmlDocPtr copy = doc->Copy(1);
    EXPECT_EQ(1, copy->IsReadOnly());
    EXPECT_EQ(0, copy->GetIndent());
    // The change is ignored without an error, so the caller sees it just by reading the setting
    // back.
    copy->SetIndent(1);
    EXPECT_EQ(0, copy->GetIndent());

    CsXmlNodePtr selected = copy->SelectNode("/r");
    ASSERT_NE(nullptr, selected.Ptr());
    EXPECT_EQ(1, selected->IsReadOnly());
    // A read-only copy answers queries like its original: only changes are refused.
    EXPECT_EQ(2, selected->GetChildNodeCount());
    EXPECT_EQ(1, selected->HasChildNodes());
    EXPECT_EQ(2, copy->SelectNodes("/r/a").GetCount());
    CsXmlNodePtr first = copy->SelectNode("/r/a");
    // Being read-only reaches the nodes selected from the copy: setting the value raises nothing
    // and leaves the tree as it was.
    first->SetValue(CString("changed"));
    EXPECT_EQ(CString("1"), copy->GetText("/r/a").m_Value);

    // The copy is a tree of its own.
    CsXmlNodePtr original = doc->SelectNode("/r/a");
    original->SetValue(CString("changed"));
    EXPECT_EQ(CString("1"), copy->GetText("/r/a").m_Value);
    EXPECT_EQ(0, doc->Copy()->IsReadOnly());

    // Registered schema files travel with a copy, schema texts do not.
    doc->AddXsdFilePath("a.xsd");
    doc->AddXsdFilePath("b.xsd");
    doc->AddXsdSchema("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'/>");
    // Three registrations were made, two files and one text, and the copy counts the files.
    EXPECT_EQ(2, doc->Copy()->GetSchemaCount());
}

TEST(CsXmlDocTest, ResetInstanceDropsTreeSettingsAndNamespaces)
{
    CsXmlDocPtr doc = LoadText("<r xmlns='urn:a'/>");
    doc->SetSelectionNamespace("xmlns:a=urn:a");
    doc->SetIndent(0);
    // After a reset there is no tree, unlike in a new document, so a load has to come before the
    // next query.
    doc->ResetInstance();
    EXPECT_EQ(0, doc->IsInitialized());
    EXPECT_EQ(1, doc->GetIndent());
    // Loading the same text again makes sure the element exists, so the null below can come just
    // from the dropped prefix.
    ASSERT_EQ(1, doc->Load("<r xmlns='urn:a'/>", 1));
    EXPECT_EQ(nullptr, doc->SelectNode("/a:r").Ptr());
}

TEST(CsXmlDocTest, HtmlResultSurvivesIndentation)
{
    IsdocSamples::ScratchFolder folder;
    const std::string xsl = folder.Write("page.xsl", "<xsl:stylesheet version='1.0' "
                                                     "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                                     "<xsl:output method='html' encoding='UTF-8'/>"
                                                     "<xsl:template match='/'><html><body><p><xsl:value-of "
                                                     "select='/r/a'/></p><br/><div>Žluť</div></body></html>"
                                                     "</xsl:template></xsl:stylesheet>");
    CsXmlDocPtr doc = LoadText("<r><a>x &amp; y</a></r>");
    // Both modes are run because HTML output is not well-formed XML: the stylesheet's br comes out
    // as an open "<br>", which an XML parser would reject if indenting passed the result through
    // one.
    for (int indent : {1, 0})
    {
        SCOPED_TRACE(indent);
        doc->SetIndent(indent);
        const std::string html = doc->XsltTransform(CString(xsl.c_str())).GetString();
        EXPECT_NE(std::string::npos, html.find("<p>x &amp; y</p>")) << html;
        EXPECT_NE(std::string::npos, html.find("<br>")) << html;
        EXPECT_NE(std::string::npos, html.find("<div>Žluť</div>")) << html;
        const std::string path = folder.PathOf("page.html");
        // With a second path the result goes to that file and the call returns a status instead of
        // the text. The second round writes over the file of the first.
        ASSERT_EQ(1, doc->XsltTransform(CString(xsl.c_str()), CString(path.c_str())));
        EXPECT_NE(std::string::npos, IsdocSamples::ReadFile(path).find("<p>x &amp; y</p>"));
    }
}
