// SPDX-License-Identifier: MIT
#include "isdoc/io/CsIsDocDocumentRecognitier.h"

#include "IoTestSupport.h"
#include "ZipTestSupport.h"
#include "bench/InvoiceGenerator.h"
#include "common/CsCPConverter.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsPackageExtractor.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/XmlExceptionCodes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace
{
// The space after the name in the start tag and the bracket in the end tag keep longer names
// apart: renaming Invoice leaves <InvoiceLine> alone. The root must carry an attribute, since a
// bare <Invoice> would not match while its end tag would.
std::string WithRoot(std::string text, const std::string& from, const std::string& to)
{
    IoTest::ReplaceAll(text, "<" + from + " ", "<" + to + " ");
    IoTest::ReplaceAll(text, "</" + from + ">", "</" + to + ">");
    return text;
}

// Cuts from the start of the opening tag to the end of the closing one. The element must be
// present: with no match, erase gets a position past the end and throws.
std::string WithoutDocumentType(std::string text)
{
    const std::size_t from = text.find("<DocumentType>");
    const std::size_t to = text.find("</DocumentType>") + std::string("</DocumentType>").size();
    return text.erase(from, to - from);
}

std::string Utf16Le(const std::string& utf8)
{
    std::string text = utf8;
    // Done while the text still has one byte per character; after the widening below, the search
    // for the declaration would find nothing.
    IoTest::ReplaceAll(text, "encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    // FF FE is the byte-order mark of little-endian UTF-16, so the low byte of each unit comes
    // first: 'A' becomes 41 00.
    std::string bytes = "\xFF\xFE";
    // The fixtures are ASCII apart from what a test adds, so each byte is one UTF-16 unit.
    for (char c : text)
    {
        bytes += c;
        // Appended as a single char, because a string literal holding a zero byte would end there
        // and add nothing.
        bytes += '\0';
    }
    return bytes;
}
} // namespace

TEST(CsIsDocDocumentRecognitierTest, RecognisesKindTypeVersionAndSupport)
{
    IoTest::ScratchFolder folder;
    std::string cp1250 = IoTest::MinimalInvoice("5.3.1");
    // The declaration has to change together with the bytes of the ID: F8 cannot occur in UTF-8,
    // so under the old declaration the file would not be well-formed.
    IoTest::ReplaceAll(cp1250, "encoding=\"UTF-8\"", "encoding=\"windows-1250\"");
    // "Příklad" in windows-1250 bytes.
    IoTest::ReplaceAll(cp1250, "<ID>2026-0001</ID>", "<ID>P\xF8\xEDklad</ID>");
    struct Case
    {
        const char* name;
        std::string content;
        // 0 for an invoice. When the document is not recognised, kind and type are both -1 and the
        // version stays at 5.1, whatever the file declares.
        int kind;
        int type;
        // The declared text comes back as written even when it is no supported version, as "draft"
        // and "4.2" do.
        const char* version;
        // Needs both a supported version and a supported type: 5.4 with type 1 gives 0, and so
        // does 6.0.2 with type 7.
        int supported;
    };
    // The rows vary one thing at a time: first the version, then the document type, the root and
    // namespace, and last the encoding. The namespace has to be a known one but need not fit the
    // version, as the row with 6.0.1 over 5.x elements shows; that mix is left for the schema to
    // refuse.
    const Case cases[] = {
        {"5.x namespace", IoTest::MinimalInvoice("5.2"), 0, 1, "5.2", 1},
        {"6.x namespace", IoTest::MinimalInvoice("6.0.1"), 0, 1, "6.0.1", 1},
        {"no version attribute is 5.1", IoTest::MinimalInvoice(""), 0, 1, "5.1", 1},
        {"two-part version", IoTest::MinimalInvoice("5.3"), 0, 1, "5.3", 1},
        {"5.4 is not supported", IoTest::MinimalInvoice("5.4"), 0, 1, "5.4", 0},
        {"letters are no version", IoTest::MinimalInvoice("draft"), 0, 1, "draft", 0},
        {"4.2 is no version", IoTest::MinimalInvoice("4.2"), 0, 1, "4.2", 0},
        {"5.2.9 is not supported", IoTest::MinimalInvoice("5.2.9"), 0, 1, "5.2.9", 0},
        {"document type 6", IoTest::MinimalInvoice("6.0.2", "", 6), 0, 6, "6.0.2", 1},
        {"document type 7", IoTest::MinimalInvoice("6.0.2", "", 7), 0, 7, "6.0.2", 0},
        {"document type 0", IoTest::MinimalInvoice("6.0.2", "", 0), 0, 0, "6.0.2", 0},
        {"6.0.1 declared over 5.x elements", IoTest::MinimalInvoice("6.0.1", IoTest::kNamespace5), 0, 1, "6.0.1", 1},
        {"root in small letters", WithRoot(IoTest::MinimalInvoice("6.0.1"), "Invoice", "invoice"), -1, -1, "5.1", 0},
        {"other root", WithRoot(IoTest::MinimalInvoice("6.0.1"), "Invoice", "CommonDocument"), -1, -1, "5.1", 0},
        {"foreign namespace", IoTest::MinimalInvoice("6.0.1", "urn:other"), -1, -1, "5.1", 0},
        {"no DocumentType", WithoutDocumentType(IoTest::MinimalInvoice("6.0.1")), -1, -1, "5.1", 0},
        {"empty file", "", -1, -1, "5.1", 0},
        {"not XML", "%PDF-1.4 not xml", -1, -1, "5.1", 0},
        {"UTF-16", Utf16Le(IoTest::MinimalInvoice("6.0.2")), 0, 1, "6.0.2", 1},
        {"windows-1250", cp1250, 0, 1, "5.3.1", 1},
        {"byte-order mark", "\xEF\xBB\xBF" + IoTest::MinimalInvoice("5.2.2"), 0, 1, "5.2.2", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case is written to the same name, so the extension cannot be what makes the results
        // differ.
        const std::string path = folder.Write("doc.isdoc", c.content);
        const IsDocDocumentDetail detail = CsIsDocDocumentRecognitier::GetDocumentInfo(CString(path));
        EXPECT_EQ(c.kind, detail.m_iDocumentKind);
        EXPECT_EQ(c.type, detail.m_iDocumentType);
        EXPECT_EQ(CString(c.version), detail.m_Version.ToString());
        EXPECT_EQ(c.supported, detail.m_bSupported);
        EXPECT_EQ(0, detail.m_bPackage);
        // Looking at a plain file hands back no parsed document; the caller gets the description
        // alone.
        EXPECT_EQ(nullptr, detail.m_pXmlDoc.Ptr());
        // A factory is returned exactly for the supported cases, so a null pointer is how callers
        // learn that the document cannot be loaded.
        EXPECT_EQ(c.supported ? 1 : 0,
                  CsIsDocDocumentRecognitier::GetDocumentFactory(CString(path)).Ptr() != nullptr ? 1 : 0);
    }
    // A path that does not exist and a path that is a folder give kind -1 like any unrecognised
    // content; neither throws.
    EXPECT_EQ(-1, CsIsDocDocumentRecognitier::GetDocumentInfo(folder.TextOf("missing.isdoc")).m_iDocumentKind);
    EXPECT_EQ(-1, CsIsDocDocumentRecognitier::GetDocumentInfo(CString(folder.Path().string())).m_iDocumentKind);
}

// The document type is the element's value as XML reads it: all its text and CDATA sections together, comments and
// processing instructions left out, white space around a number collapsed. A document the schema takes is recognised
// whichever way its producer wrote the value, and then loads whole.
TEST(CsIsDocDocumentRecognitierTest, TheDocumentTypeIsTheWholeValueOfItsElement)
{
    IoTest::ScratchFolder folder;
    const struct
    {
        const char* name;
        // Goes between the tags as raw markup, so comments, CDATA sections and processing
        // instructions reach the parser unescaped.
        const char* written;
        // 0 stands for an element without a value. 12 is kept as read, which tells joined digits
        // apart from a reader that stops at the first piece and would report 1.
        int type;
    } cases[] = {
        {"plain text", "2", 2},
        {"a CDATA section", "<![CDATA[2]]>", 2},
        {"text then a comment", "2<!-- x -->", 2},
        {"a comment then text", "<!-- x -->2", 2},
        {"a processing instruction then text", "<?pi x?>2", 2},
        {"text then a processing instruction", "2<?pi?>", 2},
        {"an empty CDATA section beside the text", "<![CDATA[]]>2<![CDATA[]]>", 2},
        {"a CDATA section within white space", "\n  <![CDATA[2]]>\n", 2},
        {"two CDATA sections", "<![CDATA[]]><![CDATA[6]]>", 6},
        // Parts of one value: "1" and "2" are 12, no document type.
        {"digits split by a comment", "1<!-- x -->2", 12},
        {"digits split by a CDATA section", "1<![CDATA[2]]>", 12},
        // No value, as an element without content.
        {"a comment alone", "<!-- 2 -->", 0},
        {"an empty CDATA section alone", "<![CDATA[]]>", 0},
    };
    for (const auto& c : cases)
    {
        // One version from each of the two namespaces, so that both sets of schemas have to accept
        // the same ways of writing the value.
        for (const char* version : {"5.3.1", "6.0.2"})
        {
            SCOPED_TRACE(std::string(c.name) + ", " + version);
            // Type 7 serves as a marker: no case expects it, so if the replacement below missed
            // its target, the type check would fail in every case.
            std::string text = IoTest::MinimalInvoice(version, "", 7);
            IoTest::ReplaceAll(text, "<DocumentType>7</DocumentType>",
                               std::string("<DocumentType>") + c.written + "</DocumentType>");
            const std::string path = folder.Write("doc.isdoc", text);
            const IsDocDocumentDetail detail = CsIsDocDocumentRecognitier::GetDocumentInfo(CString(path));
            EXPECT_EQ(c.type, detail.m_iDocumentType);
            // Types 1 to 6 are supported. The cases that give 12 and 0 are still recognised as
            // invoices with that type, but must not load.
            const int supported = c.type >= 1 && c.type <= 6 ? 1 : 0;
            EXPECT_EQ(supported, detail.m_bSupported);
            // Recognition and the full load have to agree about the same file: a value that one
            // accepted and the other refused would show up as a difference here.
            const ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(path));
            EXPECT_EQ(supported, package.m_bComplete);
            if (supported)
            {
                EXPECT_EQ(0, package.m_SchemaErrors.GetCount());
            }
        }
    }
}

TEST(CsIsDocDocumentRecognitierTest, CreatesTheDocumentOfEachSupportedType)
{
    // 0 and 7 lie just outside the supported range on either side and must give no document.
    for (int type = 0; type <= 7; ++type)
    {
        SCOPED_TRACE(type);
        // Filled in by hand, because CreateDocument works from the description alone and needs no
        // file. Kind and version stay fixed, so the type decides the outcome.
        IsDocDocumentDetail detail;
        detail.m_iDocumentKind = 0;
        detail.m_iDocumentType = type;
        detail.m_Version = CsISDOCVersion(6, 0, 2);
        CsIsDocDocumentPtr document = CsIsDocDocumentRecognitier::CreateDocument(detail);
        const bool supported = type >= 1 && type <= 6;
        // An assertion that ends the test, since the block below goes through the document
        // pointer.
        ASSERT_EQ(supported, document.Ptr() != nullptr);
        if (supported)
        {
            // The new document already carries the type it was created for, before anything has
            // been read into it.
            EXPECT_EQ(type, CsIsDocInvoicePtr(document)->GetInvoiceDocumentType());
        }
    }
    IsDocDocumentDetail unsupported;
    unsupported.m_iDocumentKind = 0;
    unsupported.m_iDocumentType = 1;
    // Type 1 is supported, so the version 5.4 is what must make creation fail here.
    unsupported.m_Version = CsISDOCVersion(CString("5.4"));
    EXPECT_EQ(nullptr, CsIsDocDocumentRecognitier::CreateDocument(unsupported).Ptr());

    CsList<CsISDOCVersion> versions;
    CsIsDocDocumentRecognitier::GetSupportedVersionsArray(&versions, IsDocDocumentTypes::Invoice);
    // Nine entries, indexes 0 to 8, with the lowest version first and the highest last. Supporting
    // another version means changing this count and perhaps the last index.
    ASSERT_EQ(9, versions.GetCount());
    EXPECT_EQ(CString("5.1"), versions[0].ToString());
    EXPECT_EQ(CString("6.0.2"), versions[8].ToString());
    // The list still holds the nine versions from the call above. A count of 0 shows that the call
    // replaces the content and does not add to it.
    CsIsDocDocumentRecognitier::GetSupportedVersionsArray(&versions, IsDocDocumentTypes::None);
    EXPECT_EQ(0, versions.GetCount());
}

TEST(CsIsDocDocumentRecognitierTest, LoadsEveryRealSampleThatIsAnInvoice)
{
    const struct
    {
        const char* file;
        // Stands for several results at once: a sample that loads is also supported and has a
        // document and a factory, and one that does not has none of these.
        int complete;
        int package;
    } samples[] = {
        {"acts_as_isdoc_sample_invoice.isdoc", 1, 0},
        {"czreg_invoice.isdoc", 1, 0},
        {"dsig-demo_priklad.isdoc", 1, 0},
        {"dsig-demo_priklad-podepsany.isdoc", 1, 0},
        {"isdoc-pdf_ABRAGx_ISDOC_FV-1-2021.isdoc", 1, 0},
        {"isdoc2ubl_example1.isdoc", 1, 0},
        {"isdoc-pdf_test001.isdoc", 1, 0},
        {"isdoc4j_minimal-invoice.isdoc", 1, 0},
        {"node-isdoc-pdf_test000.isdocx", 1, 1},
        {"xseman_sample-commondocument.isdoc", 0, 0},
        {"adawolfa_sample-no-reference.isdoc", 0, 0},
    };
    for (const auto& sample : samples)
    {
        SCOPED_TRACE(sample.file);
        const ISDOCRecognizedPackage package =
            CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(IoTest::SamplePath(sample.file)));
        EXPECT_EQ(sample.complete, package.m_bComplete);
        EXPECT_EQ(sample.complete, package.m_Detail.m_bSupported);
        EXPECT_EQ(sample.package, package.m_Detail.m_bPackage);
        EXPECT_EQ(sample.complete == 1, package.m_pDocument.Ptr() != nullptr);
        EXPECT_EQ(sample.complete == 1, package.m_pFactory.Ptr() != nullptr);
        // Holds for the two samples that do not load as well: being unsupported leaves no record
        // in the error list, unlike a file that could not be read or failed its schema.
        EXPECT_EQ(0, package.m_SchemaErrors.GetCount());
        // The path is filled in for refused files too, so a caller can name the file in its
        // message.
        EXPECT_EQ(CString(IoTest::SamplePath(sample.file)), package.m_sSourcePath);
    }
}

TEST(CsIsDocDocumentRecognitierTest, SchemaErrorsKeepTheDocumentFromLoading)
{
    IoTest::ScratchFolder folder;
    for (const char* version : {"5.1", "5.3.1", "6.0.2"})
    {
        SCOPED_TRACE(version);
        const std::string path = folder.Write("bad.isdoc", IoTest::InvoiceWithForbiddenElement(version));
        const ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(path));
        // Kind, type and version are all fine, so the document counts as supported and gets its
        // factory. The schema check comes after that, and its failure withholds just the document.
        EXPECT_EQ(1, package.m_Detail.m_bSupported);
        EXPECT_NE(nullptr, package.m_pFactory.Ptr());
        EXPECT_EQ(nullptr, package.m_pDocument.Ptr());
        EXPECT_EQ(0, package.m_bComplete);
        // Stops the test if the count is not 1, because the next line reads the first entry.
        ASSERT_EQ(1, package.m_SchemaErrors.GetCount());
        // The forbidden element is expected on the line after the ID, so a change to the layout of
        // the fixture has to keep kIdLine in step.
        EXPECT_EQ(IoTest::kIdLine + 1, package.m_SchemaErrors[0].GetLineNumber());
        // The factory keeps the errors of its current source.
        EXPECT_EQ(1, CsIsDocInvoiceFactory::FromFactory(package.m_pFactory)->GetLastValidationExceptions().GetCount());
    }
    // A document declaring 6.0.1 whose elements are in the 5.x namespace fails the 6.0.1 schema.
    const std::string mixed = folder.Write("mixed.isdoc", IoTest::MinimalInvoice("6.0.1", IoTest::kNamespace5));
    // Recognition accepts this mix of version and namespace, so the schema errors checked below
    // are the reason that it does not load.
    const ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(mixed));
    EXPECT_EQ(0, package.m_bComplete);
    EXPECT_LT(0, package.m_SchemaErrors.GetCount());

    // Through the path road, the first schema error is thrown.
    CsIsDocFillFactoryPtr factory = CsIsDocDocumentRecognitier::GetDocumentFactory(CString(mixed));
    // The factory is found from recognition alone and therefore exists although the document is
    // invalid; the call below needs it.
    ASSERT_NE(nullptr, factory.Ptr());
    int thrown = 0;
    try
    {
        // The same file that gave a list of errors above makes GetDocument throw instead. Callers
        // on this road need a catch block and get no list.
        CsIsDocInvoiceFactory::FromFactory(factory)->GetDocument(CString(mixed));
    }
    catch (CsXmlSchemaValidationException* e)
    {
        // Set inside the handler, so the check after the block fails both when nothing is thrown
        // and when the flag is never reached.
        thrown = 1;
        e->Delete();
    }
    EXPECT_EQ(1, thrown);
}

TEST(CsIsDocDocumentRecognitierTest, PackagesLeaveNoTemporaryFileBehind)
{
    IoTest::ScratchFolder folder;
    // A folder apart from the one holding the packages, so that an entry in it can come from the
    // load and not from the fixtures. It is declared before tempDir and so outlives it, as locals
    // are destroyed in reverse order.
    IoTest::ScratchFolder temp;
    IoTest::ScopedTempDir tempDir(temp.Path().string());
    const struct
    {
        const char* name;
        // Each entry is a name and its content; a third value of true makes it a symbolic link
        // whose target is the content.
        std::vector<ZipTest::Entry> entries;
        int complete;
    } cases[] = {
        {"valid package", {{"doc.isdoc", IoTest::MinimalInvoice("6.0.2")}}, 1},
        {"schema error", {{"doc.isdoc", IoTest::InvoiceWithForbiddenElement("6.0.2")}}, 0},
        {"no main document", {{"doc.pdf", "%PDF"}}, 0},
        {"main document that is a link", {{"doc.isdoc", "/etc/passwd", true}}, 0},
        {"repeated main document", {{"doc.isdoc", "a"}, {"DOC.isdoc", "b"}}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The capitals in the extension are deliberate: the valid package has to load, so the
        // extension must be matched without regard to case.
        const std::string path = folder.PathOf("package.ISDOCX");
        // Clears the archive of the previous case, so that no entry of it can end up in this one.
        std::filesystem::remove(path);
        ASSERT_TRUE(ZipTest::Write(path, c.entries));
        const ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(path));
        EXPECT_EQ(c.complete, package.m_bComplete);
        // Counted while the package result is still alive: even a loaded document must not depend
        // on a file left in the temporary folder.
        EXPECT_EQ(0u, temp.CountEntries());
        if (c.complete)
        {
            EXPECT_EQ(1, package.m_Detail.m_bPackage);
            // For a package the parsed XML stays in the detail. The extracted file is already gone
            // by now, so it could not be parsed a second time from there.
            EXPECT_NE(nullptr, package.m_Detail.m_pXmlDoc.Ptr());
        }
    }
    // A text file named .isdocx is no package and leaves nothing either.
    const std::string text = folder.Write("text.isdocx", IoTest::MinimalInvoice("6.0.2"));
    // The content alone would be a valid invoice, so it is the extension that sends this file down
    // the package road, where it is refused.
    EXPECT_EQ(0, CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(text)).m_bComplete);
    EXPECT_EQ(0u, temp.CountEntries());
}

namespace
{
// The invoice under an external DTD, with a reference to an entity only that DTD could declare in its ID (line 4).
std::string ExternalEntityInvoice(std::string invoice)
{
    invoice.replace(invoice.find('\n') + 1, 0, "<!DOCTYPE Invoice SYSTEM \"invoice.dtd\">");
    // Puts the reference at the end of the first ID, directly before its closing tag.
    invoice.replace(invoice.find("</ID>"), 0, "&number;");
    return invoice;
}
} // namespace

// A file that is not read as a document keeps the XML layer's or the package's reason in the load's error list,
// with the line and column where the parser gives them; nothing of another file is quoted.
TEST(CsIsDocDocumentRecognitierTest, RefusalsCarryTheirReasonInTheErrorList)
{
    using Record = CsXmlSchemaValidationException;
    IoTest::ScratchFolder folder;
    const std::string invoice = IoTest::MinimalInvoice("6.0.2");
    // 301 elements deep and none of them closed. The expected reason is the depth, so the parser
    // has to stop at its limit before it reaches the end of the text, where the missing end tags
    // would be the error.
    std::string deep = "<Invoice>";
    for (int i = 0; i < 300; ++i)
    {
        deep += "<a>";
    }
    // One character more than the 10,000,000 that libxml2 allows in a text node by default.
    const std::string hugeText = "<Invoice>" + std::string(10'000'001, 'x') + "</Invoice>";
    const std::string encryptedPath = folder.PathOf("encrypted.isdocx");
    // The third value says that the entry is no link, and the fourth is the password that encrypts
    // it.
    ASSERT_TRUE(ZipTest::Write(encryptedPath, {{"doc.isdoc", invoice, false, "secret"}}));
    const std::string truncatedPath = folder.PathOf("truncated.isdocx");
    ASSERT_TRUE(ZipTest::Write(truncatedPath, {{"doc.isdoc", invoice}}));
    const std::string whole = ZipTest::ReadBytes(truncatedPath);
    // The record that ends a ZIP archive takes 22 bytes when it has no comment, so cutting 30
    // removes it and part of the directory before it. The start of the archive is intact, and the
    // case expects "damaged" where plain text gives "not a ZIP".
    ZipTest::WriteBytes(truncatedPath, whole.substr(0, whole.size() - 30));
    const std::string duplicatePath = folder.PathOf("duplicate.isdocx");
    // The two names differ in case alone and still have to count as the same main document.
    ASSERT_TRUE(ZipTest::Write(duplicatePath, {{"doc.isdoc", invoice}, {"DOC.ISDOC", invoice}}));
    const std::string noMainPath = folder.PathOf("nomain.isdocx");
    ASSERT_TRUE(ZipTest::Write(noMainPath, {{"doc.pdf", "%PDF"}}));
    const std::string largePath = folder.PathOf("large.isdocx");
    // The trailing spaces are allowed after the root element, so the size is the one thing wrong.
    // The limit for this case is the invoice plus 1024 bytes, and this entry exceeds it by 3072.
    ASSERT_TRUE(ZipTest::Write(largePath, {{"doc.isdoc", invoice + std::string(4096, ' ')}}));
    // Named like documents, but a FIFO, a folder, a link to a FIFO and a device: refused without being waited on.
    ASSERT_EQ(0, mkfifo(folder.PathOf("fifo.isdocx").c_str(), 0600));
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, and nobody
    // does here. A load that opened it without checking the file type first would hang the test
    // instead of failing it.
    ASSERT_EQ(0, mkfifo(folder.PathOf("fifo.isdoc").c_str(), 0600));
    std::filesystem::create_directory(folder.PathOf("folder.isdocx"));
    std::filesystem::create_symlink(folder.PathOf("fifo.isdocx"), folder.PathOf("link.isdocx"));
    // Reading this device never reaches an end, so a loader that reads until the end of the file
    // would not return.
    std::filesystem::create_symlink("/dev/zero", folder.PathOf("zero.isdoc"));
    const struct
    {
        const char* name;
        std::string path;
        // Taken from one of two sets: the XML layer's codes for a document, or the extractor's
        // reasons for a package. Both arrive in the same field of the record.
        int code;
        // Tells apart the refusals that share one XML code, such as too deep and not well-formed.
        // Package refusals have lrNone, since their code already says why.
        int reason;
        // The parser's line: -1 none, -2 any, -3 not checked.
        int line;
    } cases[] = {
        {"entities in the DTD",
         folder.Write("entities.isdoc", "<?xml version=\"1.0\"?>\n<!DOCTYPE Invoice [<!ENTITY e \"x\">]>\n<Invoice/>"),
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, Record::lrEntities, -3},
        // The reader opens neither the DTD nor the entity; the schema check must never meet the reference.
        {"entity of an external DTD", folder.Write("external.isdoc", ExternalEntityInvoice(invoice)),
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, Record::lrEntityReference, 4},
        {"too deep", folder.Write("deep.isdoc", deep), XmlExceptionCodes::XML_FILE_PARSE_FAILED, Record::lrTooDeep, 1},
        {"huge text node", folder.Write("huge.isdoc", hugeText), XmlExceptionCodes::XML_FILE_PARSE_FAILED,
         Record::lrHugeText, -3},
        {"empty file", folder.Write("empty.isdoc", ""), XmlExceptionCodes::LOAD_FAILED, Record::lrEmpty, -1},
        {"declaration only", folder.Write("blank.isdoc", "<?xml version=\"1.0\"?>\n"),
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, Record::lrEmpty, -2},
        {"not well-formed at line 3", folder.Write("broken.isdoc", "<Invoice>\n<a>\n</b>\n</Invoice>"),
         XmlExceptionCodes::XML_FILE_PARSE_FAILED, Record::lrNotWellFormed, 3},
        {"package that is no ZIP", folder.Write("text.isdocx", "Faktura"), CsPackageExtractor::prNotZip, Record::lrNone,
         -1},
        {"truncated package", truncatedPath, CsPackageExtractor::prDamaged, Record::lrNone, -1},
        {"two entries of one name", duplicatePath, CsPackageExtractor::prDuplicateName, Record::lrNone, -1},
        {"encrypted main document", encryptedPath, CsPackageExtractor::prEncrypted, Record::lrNone, -1},
        {"no main document", noMainPath, CsPackageExtractor::prNoMainDocument, Record::lrNone, -1},
        {"main document over the limit", largePath, CsPackageExtractor::prTooLarge, Record::lrNone, -1},
        {"package that is a FIFO", folder.PathOf("fifo.isdocx"), CsPackageExtractor::prNotRegularFile, Record::lrNone,
         -1},
        {"package that is a folder", folder.PathOf("folder.isdocx"), CsPackageExtractor::prNotRegularFile,
         Record::lrNone, -1},
        {"package that is a link to a FIFO", folder.PathOf("link.isdocx"), CsPackageExtractor::prNotRegularFile,
         Record::lrNone, -1},
        {"document that is a FIFO", folder.PathOf("fifo.isdoc"), XmlExceptionCodes::LOAD_FAILED,
         Record::lrNotRegularFile, -1},
        {"document that is a device", folder.PathOf("zero.isdoc"), XmlExceptionCodes::LOAD_FAILED,
         Record::lrNotRegularFile, -1},
    };
    // Links a package code to the id of its resource text. Codes that have no entry here are
    // checked for a message that is not empty, but not for its wording.
    const std::map<int, unsigned> packageTexts = {{CsPackageExtractor::prNotZip, 1766},
                                                  {CsPackageExtractor::prEncrypted, 1773},
                                                  {CsPackageExtractor::prTooLarge, 1774},
                                                  {CsPackageExtractor::prNoMainDocument, 1775},
                                                  {CsPackageExtractor::prNotRegularFile, 1585}};
    // The limit is shared by the whole process, so its value is kept here and set again for every
    // case but the oversized one.
    const std::uint64_t limit = CsPackageLimits::GetMaxDocumentSize();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The package's main document limit, lowered for the one case that goes over it.
        CsPackageLimits::SetMaxDocumentSize(c.code == CsPackageExtractor::prTooLarge ? invoice.size() + 1024 : limit);
        const ISDOCRecognizedPackage package = CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(c.path));
        EXPECT_EQ(0, package.m_bComplete);
        // Refused before recognition has a result: the external entity case holds an otherwise
        // valid 6.0.2 invoice and still counts as unsupported.
        EXPECT_EQ(0, package.m_Detail.m_bSupported);
        // Exactly one record per refusal. The test stops otherwise, because the next line refers
        // to the first entry.
        ASSERT_EQ(1, package.m_SchemaErrors.GetCount());
        const Record& record = package.m_SchemaErrors[0];
        EXPECT_EQ(c.code, record.m_iErrorCode);
        EXPECT_EQ(c.reason, record.m_iReason) << record.GetMessage().GetString();
        // The marker -2 accepts any real line, for a case where the exact place is left to the
        // parser. The value -1 is no marker: it is compared as it stands, and the record itself
        // uses it when there is no line.
        if (c.line == -2)
        {
            EXPECT_GT(record.GetLineNumber(), 0);
        }
        else if (c.line != -3)
        {
            EXPECT_EQ(c.line, record.GetLineNumber());
        }
        // The column and the parser's own message are required for the case of plain malformed
        // XML; the other reasons are not held to them.
        if (c.reason == Record::lrNotWellFormed)
        {
            EXPECT_GT(record.GetColumnNumber(), 0);
            EXPECT_FALSE(record.GetMessage().IsEmpty());
        }
        // A package refused says why in the library's words, whichever step refused it.
        const auto text = packageTexts.find(c.code);
        if (text != packageTexts.end())
        {
            EXPECT_EQ(CsISDOCResMgr::LoadStringA(text->second), record.GetMessage());
        }
        // Any code from prNotZip to prFileUnreadable must bring a message, also one that
        // packageTexts does not list. The comparison depends on the order of these codes in their
        // enum.
        if (c.code >= CsPackageExtractor::prNotZip && c.code <= CsPackageExtractor::prFileUnreadable)
        {
            EXPECT_FALSE(record.GetMessage().IsEmpty());
        }
    }
    // The last case need not be the oversized one, so the normal limit is set once more after the
    // loop, before the final load and the tests that follow.
    CsPackageLimits::SetMaxDocumentSize(limit);
    // A supported document that loads has no record at all.
    const ISDOCRecognizedPackage fine =
        CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(folder.Write("fine.isdoc", invoice)));
    // The counterpart to the refusals above: it shows that the invoice their fixtures are built
    // from is valid in itself.
    EXPECT_EQ(1, fine.m_bComplete);
    EXPECT_EQ(0, fine.m_SchemaErrors.GetCount());
}

namespace
{
// The generated invoice of that many lines with extensions of that text after its RefCurrRate.
std::string WithExtensions(int lines, const std::string& extensions)
{
    std::string text = InvoiceGenerator::Make602(lines);
    const std::string after = "</RefCurrRate>";
    // Goes in directly behind the first RefCurrRate end tag. The place matters, since the cases
    // that load completely have to pass the schema with the extensions there.
    return text.insert(text.find(after) + after.size(), "<Extensions>" + extensions + "</Extensions>");
}

// count parts of the extensions' own namespace, each made by part(i).
std::string Extension(int count, const std::function<std::string(int)>& part)
{
    std::string text = "<erp:Data xmlns:erp=\"urn:example:erp:2024\">";
    for (int i = 0; i < count; ++i)
    {
        // Called with 0 up to count - 1, so a part can derive distinct names or ids from its
        // argument.
        text += part(i);
    }
    return text + "</erp:Data>";
}
} // namespace

// The bounds on what a document makes stand far above what invoices hold: a 10,000-line invoice, also with extensions
// of a vocabulary of its own, an Id on each of their 10,000 items, loads complete. Extensions past a bound (distinct
// names, or nodes together with the invoice's own) are refused with the reason.
TEST(CsIsDocDocumentRecognitierTest, LongInvoicesWithLargeExtensionsLoadAndShapesPastTheBoundsDoNot)
{
    using Record = CsXmlSchemaValidationException;
    IoTest::ScratchFolder folder;
    // The remainders keep the names few while the ids stay unique: item 2003 gets the Id
    // item-2003, the element erp:Field3 with the value 1, and the quantity 3. That makes 2,000
    // different field names for 10,000 items.
    const std::string items = Extension(10000,
                                        [](int i)
                                        {
                                            const std::string field = "erp:Field" + std::to_string(i % 2000);
                                            return "<erp:Item Id=\"item-" + std::to_string(i) + "\"><" + field + ">" +
                                                   std::to_string(i % 7) + "</" + field +
                                                   "><erp:Quantity unit=\"ks\">" + std::to_string(i % 50) +
                                                   "</erp:Quantity></erp:Item>";
                                        });
    const struct
    {
        const char* name;
        std::string text;
        // lrNone means that the document has to load. In the case of too many names, the
        // extensions alone use up the bound and the invoice's own names go past it. In the case of
        // too many nodes, the extension elements stay 500,000 below the bound, so it takes the
        // invoice's 530,000 or so to exceed it.
        int reason;
    } cases[] = {
        {"10,000 lines", InvoiceGenerator::Make602(10000), Record::lrNone},
        {"10,000 lines and 10,000 extension items", WithExtensions(10000, items), Record::lrNone},
        {"extensions of more distinct names than the bound",
         WithExtensions(10, Extension(CsLibXml2Layer::MAX_DISTINCT_NAMES,
                                      [](int i) { return "<erp:n" + std::to_string(i) + "/>"; })),
         Record::lrTooManyNames},
        // The invoice's lines make some 530,000 nodes.
        {"10,000 lines and empty extension elements past the bound together",
         WithExtensions(10000, Extension(CsLibXml2Layer::MAX_DOCUMENT_NODES - 500000, [](int) { return "<erp:a/>"; })),
         Record::lrTooManyNodes},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ISDOCRecognizedPackage package =
            CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(folder.Write("shape.isdoc", c.text)));
        // The accepted shapes end here, as the checks below read a first error that they do not
        // have.
        if (c.reason == Record::lrNone)
        {
            EXPECT_EQ(1, package.m_bComplete);
            EXPECT_EQ(0, package.m_SchemaErrors.GetCount());
            continue;
        }
        EXPECT_EQ(0, package.m_bComplete);
        ASSERT_EQ(1, package.m_SchemaErrors.GetCount());
        // These bounds are reported as a parse failure, like malformed XML, so the reason is what
        // tells them apart.
        EXPECT_EQ(XmlExceptionCodes::XML_FILE_PARSE_FAILED, package.m_SchemaErrors[0].m_iErrorCode);
        EXPECT_EQ(c.reason, package.m_SchemaErrors[0].m_iReason);
    }
}

namespace
{
// The 1-based line of the byte at offset.
int LineAt(const std::string& text, std::size_t offset)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The generated one-line invoice with count empty InvoiceLine elements after its line: two schema errors each (no
// ID, and the key on the lines' IDs has no field).
std::string WithEmptyLines(int count)
{
    std::string text = InvoiceGenerator::Make602(1);
    std::string empty;
    for (int i = 0; i < count; ++i)
    {
        // Every element gets a line of its own, so the line numbers of their errors differ.
        empty += "<InvoiceLine/>\n";
    }
    // Inserted before the closing tag and so after the valid line, which keeps the first error at
    // the first added element.
    return text.insert(text.find("</InvoiceLines>"), empty);
}
} // namespace

// A refused invoice keeps its first errors and how many more there were; a document of a few MB with hundreds of
// thousands of errors is checked until the count's bound and no further. Every line said is the file's, also past
// line 65,535 (where libxml2's element nodes stop counting), for a schema error and a parse error alike.
TEST(CsIsDocDocumentRecognitierTest, SchemaErrorsAreKeptBoundedAndSaidAtTheirRealLines)
{
    IoTest::ScratchFolder folder;
    // A UnitPrice past line 65,535 of a 6,000-line invoice.
    const std::string longInvoice = InvoiceGenerator::Make602(6000);
    std::size_t at = 0;
    while ((at = longInvoice.find("<UnitPrice>", at + 1)) != std::string::npos && LineAt(longInvoice, at) <= 66000)
    {
    }
    // Without a UnitPrice that far down the search ends with npos, and the offsets computed below
    // would be meaningless.
    ASSERT_NE(std::string::npos, at);
    // Measured in the unchanged invoice but valid for both altered copies: they change nothing
    // before the value and add no line break.
    const int line = LineAt(longInvoice, at);
    const std::size_t value = at + std::strlen("<UnitPrice>");
    std::string badValue = longInvoice;
    // Replaces the number up to the next tag. The decimal comma and the currency make it no valid
    // number for the schema, while the XML stays well-formed.
    badValue.replace(value, longInvoice.find('<', value) - value, "12,5 Kč");
    std::string notWellFormed = longInvoice;
    // A second bracket right before the number: no element name can start with a digit, so the
    // parser fails on this very line.
    notWellFormed.replace(value, 0, "<");

    // One added element is enough to find the line, because larger counts put their first element
    // at the same offset.
    const int first = LineAt(WithEmptyLines(1), WithEmptyLines(1).find("<InvoiceLine/>"));
    const struct
    {
        const char* name;
        std::string text;
        int code;
        // The number of records in the list. The parse error gives 1, as the parser's failure ends
        // the load before the schema check.
        int kept;
        // Errors counted but not kept. For 150 empty lines with two errors each this is 300 less
        // the kept ones. For 50,000 lines it is the counting bound less the kept ones, not the
        // true total.
        int further;
        // True when the check ended at the counting bound, so that kept and further errors
        // together are a minimum. With 300 errors it stays false although some were not kept.
        bool stopped;
        int firstLine;
    } cases[] = {
        {"an invalid UnitPrice past line 65,535", badValue, XmlExceptionCodes::SCHEMA_VALIDATION_FAILED, 1, 0, false,
         line},
        {"a parse error at the same place", notWellFormed, XmlExceptionCodes::XML_FILE_PARSE_FAILED, 1, 0, false, line},
        {"150 empty lines: 300 errors", WithEmptyLines(150), XmlExceptionCodes::SCHEMA_VALIDATION_FAILED,
         CsXmlSchemaValidationException::MAX_KEPT_PER_VALIDATION, 300 - CsXmlSchemaValidationException::MAX_KEPT_PER_VALIDATION, false, first},
        {"50,000 empty lines: the count stops at its bound", WithEmptyLines(50000),
         XmlExceptionCodes::SCHEMA_VALIDATION_FAILED, CsXmlSchemaValidationException::MAX_KEPT_PER_VALIDATION, CsXmlSchemaValidationException::MAX_COUNTED_PER_VALIDATION - CsXmlSchemaValidationException::MAX_KEPT_PER_VALIDATION,
         true, first},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ISDOCRecognizedPackage package =
            CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(CString(folder.Write("shape.isdoc", c.text)));
        EXPECT_EQ(0, package.m_bComplete);
        // Ends the test on a wrong count, since the lines below read the first record.
        ASSERT_EQ(c.kept, package.m_SchemaErrors.GetCount());
        EXPECT_EQ(c.code, package.m_SchemaErrors[0].m_iErrorCode);
        // The records kept are the earliest, so the first one has to name the first faulty line
        // even when thousands follow.
        EXPECT_EQ(c.firstLine, package.m_SchemaErrors[0].GetLineNumber());
        EXPECT_EQ(c.further, package.m_iFurtherSchemaErrors);
        EXPECT_EQ(c.stopped, package.m_bSchemaErrorsStopped);
    }
}
