// SPDX-License-Identifier: MIT
#include "viewer/app/CsLectorix.h"

#include "AppTestSupport.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsZipHelper.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "tests/xml/XsltHold.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsReaderLanguage.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsRefusalTexts.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "xml/CsLibXml2Layer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Records the message boxes the reader shows instead of showing them.
class RecordingAnswerer : public ICsMsgBoxAnswerer
{
public:
    int Answer(CsMsgBoxRequest& request) override
    {
        m_texts.emplace_back(request.strText.GetString());
        return IDOK;
    }
    std::vector<std::string> m_texts;
};

class CsLectorixTest : public ::testing::Test
{
protected:
    CsLectorixTest() : m_config("XDG_CONFIG_HOME", m_scratch.Path().c_str())
    {
        CsReaderSettings::SetProgramFolder(VELMORA_VIEWER_DATA_DIR);
        m_pSettings = std::make_shared<CsReaderSettings>();
        CsISDOCResMgr::InitManager(CsISDOCResMgr::Czech);
        CQvnMsgBox::SetAnswerer(&m_boxes);
    }
    ~CsLectorixTest() override
    {
        CQvnMsgBox::SetAnswerer(nullptr);
        CsISDOCResMgr::UninitializeManager();
        CsReaderSettings::SetProgramFolder(CString());
    }

    static std::string Text(unsigned id) { return CsISDOCResMgr::LoadStringA(id).GetString(); }
    // The line naming the root element of a file that is no ISDOC document: with its namespace, or without one, each
    // isolated from the sentence (U+2068 ... U+2069).
    static std::string RootLine(const std::string& name, const char* space = nullptr)
    {
        const auto isolated = [](const std::string& text) { return "\xE2\x81\xA8" + text + "\xE2\x81\xA9"; };
        CString line;
        if (space == nullptr)
        {
            line.Format(Text(1590).c_str(), isolated(name).c_str());
        }
        else
        {
            line.Format(Text(1589).c_str(), isolated(name).c_str(), isolated(space).c_str());
        }
        return line.GetString();
    }

    AppTest::ScratchFolder m_scratch;
    AppTest::ScopedEnv m_config;
    std::shared_ptr<CsReaderSettings> m_pSettings;
    RecordingAnswerer m_boxes;
};
} // namespace

TEST_F(CsLectorixTest, OpensEveryInvoiceSampleAndRendersIt)
{
    const struct
    {
        const char* file;
        bool invoice;
        bool package;
    } samples[] = {
        {"acts_as_isdoc_sample_invoice.isdoc", true, false},
        {"czreg_invoice.isdoc", true, false},
        {"dsig-demo_priklad.isdoc", true, false},
        {"dsig-demo_priklad-podepsany.isdoc", true, false},
        {"isdoc-pdf_ABRAGx_ISDOC_FV-1-2021.isdoc", true, false},
        {"isdoc2ubl_example1.isdoc", true, false},
        {"isdoc-pdf_test001.isdoc", true, false},
        {"isdoc4j_minimal-invoice.isdoc", true, false},
        {"node-isdoc-pdf_test000.isdocx", true, true},
        // A common document is no invoice; without a namespace the document type is in neither ISDOC namespace.
        {"xseman_sample-commondocument.isdoc", false, false},
        {"adawolfa_sample-no-reference.isdoc", false, false},
    };
    // Each refusal says what the file is instead: its root element, with its namespace where it has one.
    const std::map<std::string, std::string> roots = {
        {"xseman_sample-commondocument.isdoc", RootLine("CommonDocument", "http://isdoc.cz/namespace/2013")},
        {"adawolfa_sample-no-reference.isdoc", RootLine("Invoice")},
    };
    for (const auto& sample : samples)
    {
        SCOPED_TRACE(sample.file);
        m_boxes.m_texts.clear();
        CsLectorix reader(m_pSettings);
        const CsReaderResult result = reader.Open(CString(AppTest::SamplePath(sample.file)));
        ASSERT_EQ(sample.invoice ? 0 : 2, result.GetRecords().GetCount());
        if (!sample.invoice)
        {
            EXPECT_EQ(Text(1511), result.GetRecords().GetAt(0).GetText().GetString());
            EXPECT_EQ(CsStatusRecord::Error, result.GetRecords().GetAt(1).GetType());
            EXPECT_EQ(roots.at(sample.file), result.GetRecords().GetAt(1).GetText().GetString());
            EXPECT_FALSE(result.IsOk());
            EXPECT_FALSE(reader.IsLoaded());
            EXPECT_EQ(nullptr, reader.GetInvoice().Ptr());
            // The box says the same, the reason below the statement.
            ASSERT_EQ(1u, m_boxes.m_texts.size());
            EXPECT_EQ(Text(1511) + "\n\n" + roots.at(sample.file), m_boxes.m_texts[0]);
            continue;
        }
        ASSERT_TRUE(result.IsOk());
        EXPECT_TRUE(m_boxes.m_texts.empty());
        EXPECT_TRUE(reader.IsLoaded());
        EXPECT_NE(nullptr, reader.GetInvoice().Ptr());
        EXPECT_EQ(sample.package, reader.IsPackage() != FALSE);
        EXPECT_EQ(AppTest::SamplePath(sample.file), reader.GetDisplayPath().GetString());
        const std::string page = reader.RenderHtml().Str();
        EXPECT_NE(std::string::npos, page.find("<h1>Faktura"));
        const std::string source = reader.BuildSourcePage().Str();
        EXPECT_NE(std::string::npos, source.find("Invoice"));
    }
}

// The page made on a worker thread from its own reading of the file, while the reader reads the same file, must be
// the reader's own page with the template selected for the document's currency (czreg_invoice is in euros) and
// language; a package gives no page there and is rendered by the reader.
TEST_F(CsLectorixTest, PagePreparedAlongsideTheReaderIsTheReadersOwnPage)
{
    const struct
    {
        const char* file;
        bool prepared;
    } samples[] = {
        {"czreg_invoice.isdoc", true},
        {"isdoc-pdf_ABRAGx_ISDOC_FV-1-2021.isdoc", true},
        {"dsig-demo_priklad-podepsany.isdoc", true},
        {"isdoc2ubl_example1.isdoc", true},
        {"node-isdoc-pdf_test000.isdocx", false},
    };
    for (const int language : {CsReaderLanguage::Czech, CsReaderLanguage::Slovak})
    {
        for (const auto& sample : samples)
        {
            SCOPED_TRACE(std::string(sample.file) + " language " + std::to_string(language));
            const CString path(AppTest::SamplePath(sample.file));
            CsPageOrder order =
                CsLectorix::PreparePage(path, CsLectorix::ReadDocumentBytes(path), *m_pSettings, language);
            CsLectorix reader(m_pSettings);
            ASSERT_TRUE(reader.Open(path).IsOk());
            m_pSettings->SelectReportTemplate(reader.IsLocalCurrencyEur() ? 1 : 0, language);
            const CsPreparedPage page = order.page.get();
            EXPECT_EQ(path, page.strPath);
            if (!sample.prepared)
            {
                EXPECT_TRUE(page.strHtml.IsEmpty());
                continue;
            }
            EXPECT_EQ(m_pSettings->GetReportTemplate(), page.strStylesheet);
            ASSERT_FALSE(page.strHtml.IsEmpty());
            EXPECT_EQ(reader.RenderHtml().Str(), page.strHtml.Str());
        }
    }
}

// An open's reading and page made on workers (PrepareOpen): a package's page is made by its reading's worker from the
// document that reading parsed, with the template of its currency, and is the reader's own page of it; a plain
// document's comes from its bytes beside the reading. Each worker tells when its part can be taken, and a package's
// page is there as soon as its reading is. A file refused, or gone, gets no page and holds nothing up.
TEST_F(CsLectorixTest, AnOpensPageIsMadeOnWorkersForAPackageToo)
{
    AppTest::ScratchFolder folder;
    const std::string package = AppTest::SamplePath("node-isdoc-pdf_test000.isdocx");
    const std::string plain = AppTest::SamplePath("czreg_invoice.isdoc");
    const std::string refused = folder.Write("neni.isdocx", "PK neni balicek");
    const std::string gone = folder.Path() + "/zmizely.isdocx";
    const struct
    {
        const std::string* file;
        bool accepted;
        int workers;
    } cases[] = {{&package, true, 1}, {&plain, true, 2}, {&refused, false, 1}, {&gone, false, 1}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(*test.file);
        const CString path(test.file->c_str());
        const CsDocumentBytes bytes = CsLectorix::ReadDocumentBytes(path);
        std::atomic<int> told(0);
        CsOpenOrder order =
            CsLectorix::PrepareOpen(path, bytes, CsPageTemplates::Selected(*m_pSettings, 0), [&told] { ++told; });
        ASSERT_TRUE(order.read.reading.valid());
        ASSERT_TRUE(order.page.page.valid());
        const CsReading reading = order.read.reading.get();
        ASSERT_EQ(test.accepted, CsLectorix::IsAccepted(reading.package) != FALSE);
        // An accepted document's rules and signature were checked by the reading's worker too.
        EXPECT_EQ(test.accepted, reading.bChecked);
        if (!bytes)
        {
            EXPECT_EQ(std::future_status::ready, order.page.page.wait_for(std::chrono::seconds(0)));
        }
        const CsPreparedPage page = order.page.page.get();
        for (int waited = 0; told.load() < test.workers && waited < 3000; ++waited)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Told by each worker as its part can be taken, and by the reading's as it begins each stage.
        EXPECT_LE(test.workers, told.load());
        EXPECT_EQ(path, page.strPath);
        if (!test.accepted)
        {
            EXPECT_TRUE(page.strHtml.IsEmpty());
            continue;
        }
        CsLectorix reader(m_pSettings);
        ASSERT_TRUE(reader.Accept(reading, bytes).IsOk());
        m_pSettings->SelectReportTemplate(reader.IsLocalCurrencyEur() ? 1 : 0, 0);
        EXPECT_EQ(m_pSettings->GetReportTemplate(), page.strStylesheet);
        EXPECT_EQ(bytes ? nullptr : reader.GetPackageFile(), page.pPackage);
        ASSERT_FALSE(page.strHtml.IsEmpty());
        // The document was handed over without the order's stop: the reader's own transformations go on.
        order.page.stop = CsStopOnDrop();
        EXPECT_EQ(reader.RenderHtml().Str(), page.strHtml.Str());
    }
}

// The source page made ahead, from a reading of its own or from the reader's document on a worker, is, byte for byte,
// the page the reader makes from the document it read: every sample, a document in another encoding with a declaration
// of its own, comments and CDATA, and no page from a package or a broken file.
TEST_F(CsLectorixTest, SourcePagePreparedOnAWorkerIsTheReadersOwnPage)
{
    AppTest::ScratchFolder folder;
    std::string sample = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    const std::size_t rootEnd = sample.find('>', sample.find("<Invoice"));
    ASSERT_NE(std::string::npos, rootEnd);
    sample.insert(rootEnd + 1, "\n<!-- poznámka -->\n<?pokyn a=\"<b>\"?>\n");
    const std::size_t id = sample.find("<ID>");
    ASSERT_NE(std::string::npos, id);
    sample.insert(sample.find("</ID>", id), "<![CDATA[ & <b>]]>");
    const std::size_t declarationEnd = sample.find("?>");
    ASSERT_NE(std::string::npos, declarationEnd);
    const std::string windows1250 = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n<!-- o\x9Ar -->" +
                                    sample.substr(sample.find('<', declarationEnd + 2));
    // The samples the reader opens (one has no document reference and is refused), then the two made here.
    std::vector<std::string> files = AppTest::SampleFiles();
    const std::size_t samples = files.size();
    files.push_back(folder.Write("commented.isdoc", sample));
    files.push_back(folder.Write("windows-1250.isdoc", windows1250));
    std::size_t compared = 0;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const std::string& file = files[i];
        SCOPED_TRACE(file);
        CsSourceOrder order =
            CsLectorix::PrepareSourcePage(CString(file), CsLectorix::ReadDocumentBytes(CString(file)));
        EXPECT_EQ(CString(file), order.strPath);
        const CString prepared = order.page.get();
        CsLectorix reader(m_pSettings);
        if (!reader.Open(CString(file)).IsOk())
        {
            ASSERT_LT(i, samples);
            continue;
        }
        ++compared;
        ASSERT_FALSE(prepared.IsEmpty());
        EXPECT_EQ(reader.BuildSourcePage().Str(), prepared.Str());
        EXPECT_EQ(prepared.Str(), reader.PrepareDocumentSourcePage().page.get().Str());
    }
    EXPECT_GE(compared, samples - 1);
    for (const std::string& file : {AppTest::SamplePath("node-isdoc-pdf_test000.isdocx"),
                                    folder.Write("broken.isdoc", "<Invoice><DocumentType>1</Invoice>")})
    {
        SCOPED_TRACE(file);
        CsSourceOrder order =
            CsLectorix::PrepareSourcePage(CString(file), CsLectorix::ReadDocumentBytes(CString(file)));
        EXPECT_TRUE(!order.page.valid() || order.page.get().IsEmpty());
    }
}

// A package's source page made ahead is, byte for byte, the page the reader makes of the document it read: made from
// that document's tree, it shows the checked document also after the package was replaced at its path, or written
// into.
TEST_F(CsLectorixTest, APackagesSourcePageMadeAheadShowsOnlyTheCheckedDocument)
{
    AppTest::ScratchFolder folder;
    const std::string sample = AppTest::SamplePath("node-isdoc-pdf_test000.isdocx");
    CArray<ts_ZipFileDef> entries;
    for (const char* name : {"FV-1_2021.isdoc", "FV-1_2021.pdf", "manifest.xml"})
    {
        LONG length = 0;
        const auto bytes = CsZipHelper::UnzipEntryByNameToMemory(CString(sample.c_str()), name, length);
        ASSERT_TRUE(bytes) << name;
        std::string text(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(length));
        if (std::string(name) == "FV-1_2021.isdoc")
        {
            text.replace(text.find("FV-1/2021"), 9, "PODVRH-99");
        }
        entries.Add(ts_ZipFileDef{CString(folder.Write(name, text).c_str()), name});
    }
    const std::string replacement = folder.Path() + "/replacement.isdocx";
    ASSERT_TRUE(CsZipHelper::CreateZipFromFileList(entries, CString(replacement.c_str()), TRUE));
    const CString path(folder.Path() + "/balik.isdocx");
    const auto showsChecked = [](const CString& page)
    { return page.Str().find("FV-1/2021") != std::string::npos && page.Str().find("PODVRH") == std::string::npos; };

    struct Change
    {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"unchanged", [] {}},
        {"replaced by another package",
         [&]
         {
             std::filesystem::copy_file(replacement, folder.Path() + "/new.isdocx");
             std::filesystem::rename(folder.Path() + "/new.isdocx", path.Str());
         }},
        {"written into",
         [&] { std::ofstream(path.Str(), std::ios::binary | std::ios::trunc) << AppTest::ReadFile(replacement); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        std::filesystem::copy_file(sample, path.Str(), std::filesystem::copy_options::overwrite_existing);
        CsLectorix reader(m_pSettings);
        ASSERT_TRUE(reader.Open(path).IsOk());
        const CString own = reader.BuildSourcePage();
        ASSERT_TRUE(showsChecked(own));
        change.make();
        CsSourceOrder order = reader.PrepareDocumentSourcePage();
        ASSERT_TRUE(order.page.valid());
        EXPECT_EQ(reader.GetPackageFile(), order.pPackage);
        EXPECT_EQ(own.Str(), order.page.get().Str());
        EXPECT_TRUE(showsChecked(reader.BuildSourcePage()));
    }
}

// The file is replaced on disk just after it was read: the verdict, the report page and the source page all come from
// the bytes that were read (by the open, or by the start-up's reading on workers), never from the new file.
TEST_F(CsLectorixTest, PagesShowTheBytesThatWereCheckedWhenTheFileIsReplaced)
{
    AppTest::ScratchFolder folder;
    const std::string checked = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    std::string replacement = checked;
    replacement.replace(replacement.find("FV-1/2021"), 9, "PODVRH-99");
    const CString path(folder.Write("invoice.isdoc", checked));
    auto replace = [&] { folder.Write("invoice.isdoc", replacement); };
    auto showsChecked = [](const CString& page)
    { return page.Str().find("FV-1/2021") != std::string::npos && page.Str().find("PODVRH") == std::string::npos; };

    {
        SCOPED_TRACE("open");
        CsLectorix reader(m_pSettings);
        ASSERT_TRUE(reader.Open(path).IsOk());
        replace();
        CsSourceOrder source = reader.PrepareDocumentSourcePage();
        ASSERT_TRUE(source.page.valid());
        EXPECT_TRUE(showsChecked(source.page.get()));
        EXPECT_TRUE(showsChecked(reader.BuildSourcePage()));
        EXPECT_TRUE(showsChecked(reader.RenderHtml()));
    }
    {
        SCOPED_TRACE("reading and page on workers");
        folder.Write("invoice.isdoc", checked);
        const CsDocumentBytes bytes = CsLectorix::ReadDocumentBytes(path);
        replace();
        CsReadOrder read = CsLectorix::PrepareRead(path, bytes);
        CsPageOrder page = CsLectorix::PreparePage(path, bytes, *m_pSettings, CsReaderLanguage::Czech);
        CsLectorix reader(m_pSettings);
        ASSERT_TRUE(reader.Accept(read.reading.get(), read.pBytes).IsOk());
        EXPECT_EQ(bytes, reader.GetDocumentBytes());
        EXPECT_TRUE(showsChecked(reader.RenderHtml()));
        EXPECT_TRUE(showsChecked(page.page.get().strHtml));
        EXPECT_TRUE(showsChecked(reader.PrepareDocumentSourcePage().page.get()));
    }
}

// A page no longer wanted (another file opened, the window closed) is dropped without waiting for its worker, which
// finishes on its own with everything it uses held by itself.
TEST_F(CsLectorixTest, DroppingAPageBeingMadeDoesNotWaitForIt)
{
    AppTest::ScratchFolder folder;
    const CString path(folder.Write("long.isdoc", AppTest::LongInvoice(5001)));
    {
        CsPageOrder page =
            CsLectorix::PreparePage(path, CsLectorix::ReadDocumentBytes(path), *m_pSettings, CsReaderLanguage::Czech);
        CsSourceOrder source = CsLectorix::PrepareSourcePage(path, CsLectorix::ReadDocumentBytes(path));
    }
    EXPECT_GT(CsLectorix::GetRunningWorkers(), 0);
    // Under the sanitizers, beside other tests, the page can take well over a minute.
    for (int waited = 0; CsLectorix::GetRunningWorkers() > 0 && waited < 3000; ++waited)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(0, CsLectorix::GetRunningWorkers());
    // An ended worker keeps its hold on the XML layer until the window thread joins it: both holds are still there.
    // Given back on the worker, the last hold would clean libxml2 up there while the window thread may be using
    // libxml2 (an SVG picture, a reading), and the heap is then corrupted.
    EXPECT_GE(CsLibXml2Layer::GetInitializationCount(), 2);
}

// A page no longer wanted gives way at once. While the report and source pages of a 10,000-line invoice stand held
// (the report in its transformation, the source page where its worker begins it), a small invoice's page is made,
// ahead on a worker and by the reader on this thread. Then the long pages' orders are dropped: their stops are asked
// for, and once let go they end without a page, where a page not dropped is made whole.
TEST_F(CsLectorixTest, ADroppedPageGivesWayToTheNextOne)
{
    AppTest::ScratchFolder folder;
    const CString longPath(folder.Write("long.isdoc", AppTest::LongInvoice(10000)));
    const CString smallPath(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    // The program's templates replaced by one that gives the invoice's ID, and that first hands the count of its lines
    // to the test, which holds the long invoice's transformations there.
    AppTest::ScratchFolder program;
    CsReaderSettings::SetProgramFolder(CString(program.Path()));
    CsReaderSettings euro(*m_pSettings);
    euro.SelectReportTemplate(1, CsReaderLanguage::Czech);
    CsReaderSettings other(*m_pSettings);
    other.SelectReportTemplate(0, CsReaderLanguage::Czech);
    for (const CString& path : {euro.GetReportTemplate(), other.GetReportTemplate()})
    {
        std::filesystem::create_directories(std::filesystem::path(path.GetString()).parent_path());
        std::ofstream(path.GetString()) << R"x(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:t="urn:velmora:test"
    exclude-result-prefixes="t">
  <xsl:template match="/">
    <xsl:value-of select="t:hold(count(/*/*[local-name() = 'InvoiceLines']/*))"/>
    <p><xsl:value-of select="/*/*[local-name() = 'ID']"/></p>
  </xsl:template>
</xsl:stylesheet>)x";
    }
    m_pSettings->SetReportTemplate(euro.GetReportTemplate());
    XsltHold::Gate gate;
    std::atomic<bool> holding(false);
    XsltHold::Scope hook(
        [&](int lines)
        {
            if (holding && lines > 1000)
            {
                gate.Pass();
            }
        });
    CsOpenTrace::SetWorkerObserver(
        [&](const char* step)
        {
            if (holding && std::string(step) == "source page begun")
            {
                gate.Pass();
            }
        });
    struct ObserverEnd
    {
        ~ObserverEnd() { CsOpenTrace::SetWorkerObserver(nullptr); }
    } observerEnd;
    const CsDocumentBytes longBytes = CsLectorix::ReadDocumentBytes(longPath);
    // Not dropped and not held, the long invoice's page is made whole.
    EXPECT_NE(-1, CsLectorix::PreparePage(longPath, longBytes, *m_pSettings, CsReaderLanguage::Czech)
                      .page.get()
                      .strHtml.Find("<p>FV-1/2021</p>"));

    holding = true;
    CsLectorix reader(m_pSettings);
    ASSERT_TRUE(reader.Open(smallPath).IsOk());
    std::future<CsPreparedPage> droppedPage;
    std::future<CString> droppedSource;
    {
        CsPageOrder page = CsLectorix::PreparePage(longPath, longBytes, *m_pSettings, CsReaderLanguage::Czech);
        CsSourceOrder source = CsLectorix::PrepareSourcePage(longPath, longBytes);
        ASSERT_TRUE(gate.WaitUntilHeld(2)) << "the long invoice's pages were never begun";
        CsPageOrder small = CsLectorix::PreparePage(smallPath, CsLectorix::ReadDocumentBytes(smallPath), *m_pSettings,
                                                    CsReaderLanguage::Czech);
        ASSERT_EQ(std::future_status::ready, small.page.wait_for(std::chrono::minutes(1)))
            << "the small invoice's page waited for the held ones";
        EXPECT_NE(-1, small.page.get().strHtml.Find("<p>FV-1/2021</p>"));
        EXPECT_NE(-1, reader.RenderHtml().Find("<p>FV-1/2021</p>"));
        EXPECT_EQ(2, gate.Held()) << "the long invoice's pages went on before the small one was made";
        droppedPage = std::move(page.page);
        droppedSource = std::move(source.page);
    }
    gate.Open();
    EXPECT_TRUE(droppedPage.get().strHtml.IsEmpty());
    EXPECT_TRUE(droppedSource.get().IsEmpty());
}

// Bytes are read only from a regular file within the document limit; a package's are not read here at all.
TEST_F(CsLectorixTest, DocumentBytesComeOnlyFromARegularFile)
{
    AppTest::ScratchFolder folder;
    const std::string fifo = folder.Path() + "/fifo.isdoc";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const struct
    {
        const char* name;
        std::string path;
        bool read;
    } cases[] = {
        {"plain document", folder.Write("a.isdoc", "<Invoice/>"), true},
        {"empty file", folder.Write("empty.isdoc", ""), true},
        {"package", AppTest::SamplePath("node-isdoc-pdf_test000.isdocx"), false},
        {"folder", folder.Path(), false},
        {"FIFO nobody writes to", fifo, false},
        {"missing", folder.Path() + "/missing.isdoc", false},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const CsDocumentBytes bytes = CsLectorix::ReadDocumentBytes(CString(row.path));
        EXPECT_EQ(row.read, bytes != nullptr);
        if (bytes)
        {
            EXPECT_EQ(AppTest::ReadFile(row.path), bytes->Str());
        }
    }
}

TEST_F(CsLectorixTest, SchemaErrorsGiveThreeRecordsEachAndNoMessageBox)
{
    // An element the schema does not know, on a line of its own right after the invoice's ID (line 6).
    std::string text = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    const std::size_t id = text.find("</ID>") + 5;
    ASSERT_NE(std::string::npos, id);
    text.insert(id, "\n<Forbidden>x</Forbidden>");
    const std::string path = m_scratch.Write("invalid.isdoc", text);

    CsLectorix reader(m_pSettings);
    const CsReaderResult result = reader.Open(CString(path));
    EXPECT_FALSE(result.IsOk());
    EXPECT_FALSE(reader.IsLoaded());
    EXPECT_TRUE(m_boxes.m_texts.empty());
    const CsStatusRecords& records = result.GetRecords();
    ASSERT_EQ(3, records.GetCount());
    for (INT_PTR i = 0; i < records.GetCount(); ++i)
    {
        EXPECT_EQ(CsStatusRecord::Error, records.GetAt(i).GetType());
    }
    EXPECT_EQ("Chyba ve struktuře dokladu na řádku 7:", std::string(records.GetAt(0).GetText().GetString()));
    EXPECT_NE(std::string::npos, std::string(records.GetAt(1).GetText().GetString()).find("Forbidden"));
    EXPECT_EQ(Text(1514), records.GetAt(2).GetText().GetString());
}

TEST_F(CsLectorixTest, FilesThatAreNoReadableInvoiceGiveTheirMessageBox)
{
    // The reason, where the library gives one, follows the statement as a record of its own, in our sentences alone:
    // the parser's finding, never its English (shown here up to where the sentence goes on).
    std::string deep = "<Invoice>";
    for (int i = 0; i < 300; ++i)
    {
        deep += "<a>";
    }
    const struct
    {
        const char* name;
        std::string content;
        std::string message;
        std::string reason;
    } cases[] = {
        {"not XML", "this is no XML", Text(1511), Text(1573)},
        {"not well-formed at line 3", "<Invoice>\n<a>\n</b>", Text(1511),
         "Soubor není správně utvořený dokument XML: chyba na řádku 3, ve sloupci 5. Prvek „\xE2\x81\xA8"
         "a\xE2\x81\xA9“, začatý na řádku 2, je ukončen koncovou značkou jiného prvku, „\xE2\x81\xA8"
         "b\xE2\x81\xA9“."},
        {"empty", "", Text(1511), Text(1573)},
        {"too deep", deep, Text(1511), Text(1571)},
        // Read as XML but no ISDOC document: the root element says what it is, and nothing else of the file is
        // quoted; what would hide or reorder the line is shown as U+FFFD, and a name past 200 bytes is cut.
        {"other root", "<Order xmlns=\"http://isdoc.cz/namespace/2013\"><DocumentType>1</DocumentType></Order>",
         Text(1511), RootLine("Order", "http://isdoc.cz/namespace/2013")},
        {"lower-case root",
         "<invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"><DocumentType>1</DocumentType></invoice>",
         Text(1511), RootLine("invoice", "http://isdoc.cz/namespace/2013")},
        {"common document",
         "<CommonDocument xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"><ID>passwd</ID></CommonDocument>",
         Text(1511), RootLine("CommonDocument", "http://isdoc.cz/namespace/2013")},
        {"no namespace", "<Invoice version=\"6.0.2\"><DocumentType>1</DocumentType><ID>passwd</ID></Invoice>",
         Text(1511), RootLine("Invoice")},
        {"prefixed, another namespace",
         "<i:Invoice xmlns:i=\"urn:example:invoice\" version=\"6.0.2\"><i:DocumentType>1</i:DocumentType></i:Invoice>",
         Text(1511), RootLine("Invoice", "urn:example:invoice")},
        {"namespace with a direction override",
         "<Invoice xmlns=\"urn:&#x202E;txt&#x200B;.exe\"><DocumentType>1</DocumentType></Invoice>", Text(1511),
         RootLine("Invoice", "urn:\xEF\xBF\xBDtxt\xEF\xBF\xBD.exe")},
        {"a long root name", "<" + std::string(300, 'R') + "/>", Text(1511),
         RootLine(std::string(200, 'R') + "\xE2\x80\xA6")},
        {"unsupported version",
         "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"5.4\"><DocumentType>1</DocumentType></Invoice>",
         "Verze ISDOC 5.4 není podporována.", ""},
        {"unsupported document type",
         "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"><DocumentType>7</DocumentType></Invoice>",
         "Doklad ISDOC 6.0.2 s druhem dokladu 7 (DocumentType) tento program nepodporuje; podporované druhy dokladu "
         "jsou 1 až 6.",
         ""},
        {"external entity",
         "<!DOCTYPE Invoice [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
         "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"><DocumentType>&e;</DocumentType>"
         "</Invoice>",
         // A document that declares an external entity is refused as it is parsed; nothing of the entity is read.
         Text(1511), Text(1570)},
        {"entity of an external DTD",
         "<!DOCTYPE Invoice SYSTEM \"file:///etc/passwd\">"
         "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"><DocumentType>1</DocumentType>"
         "<ID>&e;</ID></Invoice>",
         // Neither the DTD nor the entity is read: the reference is refused as it is parsed, in the program's words.
         Text(1511), Text(1588)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_boxes.m_texts.clear();
        CsLectorix reader(m_pSettings);
        const std::string path = m_scratch.Write("broken.isdoc", c.content);
        const CsReaderResult result = reader.Open(CString(path));
        EXPECT_FALSE(result.IsOk());
        const CsStatusRecords& records = result.GetRecords();
        ASSERT_EQ(c.reason.empty() ? 1 : 2, records.GetCount());
        EXPECT_EQ(c.message, records.GetAt(0).GetText().GetString());
        if (!c.reason.empty())
        {
            EXPECT_EQ(CsStatusRecord::Error, records.GetAt(1).GetType());
            const std::string reason = records.GetAt(1).GetText().GetString();
            EXPECT_EQ(0u, reason.find(c.reason)) << reason;
            EXPECT_EQ(std::string::npos, reason.find("passwd")) << reason;
            for (const char* english : {"Start tag", "Excessive", "mismatch"})
            {
                EXPECT_EQ(std::string::npos, reason.find(english)) << reason;
            }
        }
        EXPECT_FALSE(reader.IsLoaded());
        // The box gives the reason below the statement, as the records do.
        ASSERT_EQ(1u, m_boxes.m_texts.size());
        EXPECT_EQ(c.reason.empty() ? c.message : c.message + "\n\n" + records.GetAt(1).GetText().GetString(),
                  m_boxes.m_texts[0]);
        EXPECT_FALSE(reader.WriteHtml(CString(m_scratch.Path() + "/page.html")));
        EXPECT_TRUE(reader.BuildSourcePage().IsEmpty());
        // The file is left where it was.
        EXPECT_EQ(c.content, AppTest::ReadFile(path));
    }
    // A file that is not there (gone since it was chosen) is refused with its reason too, the system's own.
    m_boxes.m_texts.clear();
    CsLectorix reader(m_pSettings);
    const CsReaderResult missing = reader.Open(CString(m_scratch.Path() + "/missing.isdoc"));
    EXPECT_FALSE(missing.IsOk());
    ASSERT_EQ(2, missing.GetRecords().GetCount());
    CString gone;
    gone.Format(Text(1812).c_str(), std::strerror(ENOENT));
    EXPECT_STREQ(gone.GetString(), missing.GetRecords().GetAt(1).GetText().GetString());
    EXPECT_EQ(std::vector<std::string>{Text(1511) + "\n\n" + gone.GetString()}, m_boxes.m_texts);
    EXPECT_EQ(-1, reader.VerifySignature());
    EXPECT_EQ(-1, reader.GetSignatureState());
    const CsReaderResult rules = reader.ValidateBusinessRules();
    EXPECT_TRUE(rules.IsOk());
    EXPECT_EQ(1, reader.IsValid());
}

// A file refused by the program's own limits, or in an encoding it does not read, says which limit or encoding in
// the program's words alone: never that a well-formed file is malformed, never in the parser's English.
TEST_F(CsLectorixTest, RefusalsOfTheProgramsOwnLimitsSayWhichLimit)
{
    // The limits as the texts write them: digits grouped by three with no-break spaces.
    const auto limit = [](unsigned id, const std::string& value)
    {
        CString text;
        text.Format(Text(id).c_str(), value.c_str());
        return std::string(text.GetString());
    };
    const std::string root = "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"6.0.2\"";
    std::string attributes = root;
    std::string namespaces = root;
    for (int i = 0; i < 300; ++i)
    {
        attributes += " a" + std::to_string(i) + "=\"1\"";
        // 200 on the root, 100 more on its child.
        namespaces += (i == 200 ? "><Note" : "") + std::string(" xmlns:p") + std::to_string(i) + "=\"urn:p\"";
    }
    std::string names = root + ">";
    std::string ids = root + ">";
    for (int i = 0; i <= CsLibXml2Layer::MAX_DISTINCT_NAMES; ++i)
    {
        names += "<n" + std::to_string(i) + "/>";
        ids += "<Note xml:id=\"i" + std::to_string(i) + "\"/>";
    }
    std::string nodes = root + ">";
    for (int i = 0; i < CsLibXml2Layer::MAX_DOCUMENT_NODES; ++i)
    {
        nodes += "<a/>";
    }
    const struct
    {
        const char* name;
        std::string content;
        std::string reason;
    } cases[] = {
        {"a tag of 300 attributes", attributes + "/>", limit(1700, "256")},
        {"300 namespace declarations in scope", namespaces + "/></Invoice>", limit(1701, "256")},
        {"an attribute list", "<!DOCTYPE Invoice [<!ATTLIST Invoice a CDATA \"1\">]>" + root + "/>", Text(1702)},
        {"UCS-4", std::string("\0\0\0<\0\0\0r\0\0\0/\0\0\0>", 16), Text(1703)},
        {"UTF-16 declared over single bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + root + "/>", Text(1704)},
        {"a declaration of 1,100 characters", "<?xml version=\"1.0\"" + std::string(1100, ' ') + "?>" + root + "/>",
         limit(1705, "1\u00A0024")},
        {"a byte windows-1250 does not have",
         "<?xml version=\"1.0\" encoding=\"windows-1250\"?>" + root + "><Note>\x98</Note></Invoice>", Text(1706)},
        {"more distinct names than the bound", names + "</Invoice>", limit(1707, "30\u00A0000")},
        {"more ID attributes than the bound", ids + "</Invoice>", limit(1708, "20\u00A0000")},
        // Said as what is counted, beside an invoice of about as many.
        {"more nodes than the bound", nodes + "</Invoice>",
         [&]
         {
             CString text;
             text.Format(Text(1709).c_str(), "2\u00A0450\u00A0000",
                         CsRefusalTexts::Grouped(CsRefusalTexts::GetLineLimit()).GetString());
             return std::string(text.GetString());
         }()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_boxes.m_texts.clear();
        CsLectorix reader(m_pSettings);
        const CsReaderResult result = reader.Open(CString(m_scratch.Write("limit.isdoc", c.content).c_str()));
        EXPECT_FALSE(result.IsOk());
        ASSERT_EQ(2, result.GetRecords().GetCount());
        EXPECT_EQ(c.reason, result.GetRecords().GetAt(1).GetText().GetString());
        EXPECT_EQ(std::vector<std::string>{Text(1511) + "\n\n" + c.reason}, m_boxes.m_texts);
    }
}

TEST_F(CsLectorixTest, SignatureStatesOfTheSignedAndTheUnsignedSample)
{
    CsLectorix reader(m_pSettings);
    ASSERT_TRUE(reader.Open(CString(AppTest::SamplePath("dsig-demo_priklad.isdoc"))).IsOk());
    EXPECT_EQ(0, reader.VerifySignature());
    EXPECT_EQ(0, reader.GetSignatureState());
    ASSERT_TRUE(reader.Open(CString(AppTest::SamplePath("dsig-demo_priklad-podepsany.isdoc"))).IsOk());
    EXPECT_EQ(-1, reader.GetSignatureState());
    const int state = reader.VerifySignature();
    // A signature is there: valid, or valid with a certificate past its validity, never "no signature".
    EXPECT_TRUE(state == 2 || state == 4) << state;
    EXPECT_EQ(state, reader.GetSignatureState());
}

TEST_F(CsLectorixTest, CloseKeepsThePathAndReopeningReloads)
{
    const CString sample(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    CsLectorix reader(m_pSettings);
    ASSERT_TRUE(reader.Open(sample).IsOk());
    EXPECT_STREQ("CZK", reader.GetLocalCurrencyCode());
    EXPECT_FALSE(reader.IsLocalCurrencyEur());
    reader.Close();
    EXPECT_FALSE(reader.IsLoaded());
    EXPECT_EQ(sample, reader.GetDisplayPath());
    ASSERT_TRUE(reader.Open(sample).IsOk());
    const CsIsDocInvoicePtr first = reader.GetInvoice();
    ASSERT_TRUE(reader.Open(sample).IsOk());
    EXPECT_NE(first.Ptr(), reader.GetInvoice().Ptr());

    CsLectorix pane(m_pSettings);
    ASSERT_TRUE(pane.ShareDocument(reader));
    EXPECT_EQ(reader.GetInvoice().Ptr(), pane.GetInvoice().Ptr());
    EXPECT_EQ(reader.RenderHtml(), pane.RenderHtml());
    const CString page(m_scratch.Path() + "/page.html");
    ASSERT_TRUE(pane.WriteHtml(page));
    EXPECT_EQ(pane.RenderHtml().Str(), AppTest::ReadFile(page.GetString()));
    EXPECT_FALSE(pane.WriteHtml(CString(m_scratch.Path() + "/no/such/folder/page.html")));
}

TEST_F(CsLectorixTest, BusinessRuleFailuresGetTheTextOfTheirKindInFront)
{
    const auto edited = [this](const char* name, const char* sample, const std::string& from, const std::string& to)
    {
        std::string text = AppTest::ReadFile(AppTest::SamplePath(sample));
        const std::size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos)
        {
            text.replace(at, from.size(), to);
        }
        return m_scratch.Write(name, text);
    };
    const struct
    {
        const char* name;
        std::string path;
        unsigned prefix;
        const char* pathEnd; // the end of the failing element's path
    } cases[] = {
        {"null UUID",
         edited("uuid.isdoc", "isdoc-pdf_test001.isdoc", "<UUID>AEC4791C-4BA1-451E-A1DC-2BF634B1C29D</UUID>",
                "<UUID>00000000-0000-0000-0000-000000000000</UUID>"),
         1524, "UUID"},
        {"foreign amounts without a foreign currency",
         edited("unexpected.isdoc", "dsig-demo_priklad.isdoc", "<ForeignCurrencyCode>EUR</ForeignCurrencyCode>", ""),
         1523, "Curr"},
        {"an amount without its foreign part in a foreign-currency invoice",
         edited("missing.isdoc", "dsig-demo_priklad.isdoc", "<LineExtensionAmountCurr>4.30</LineExtensionAmountCurr>",
                ""),
         1522, "Curr"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CsLectorix reader(m_pSettings);
        ASSERT_TRUE(reader.Open(CString(c.path)).IsOk());
        const CsReaderResult rules = reader.ValidateBusinessRules();
        EXPECT_FALSE(rules.IsOk());
        EXPECT_EQ(0, reader.IsValid());
        EXPECT_TRUE(reader.IsLoaded());
        const CsStatusRecords records = rules.GetRecords();
        ASSERT_GE(records.GetCount(), 1);
        for (INT_PTR i = 0; i < records.GetCount(); ++i)
        {
            const std::string text = records.GetAt(i).GetText().GetString();
            EXPECT_EQ(CsStatusRecord::Error, records.GetAt(i).GetType());
            EXPECT_EQ(0u, text.find(Text(c.prefix))) << text;
            EXPECT_NE(std::string::npos, text.find(c.pathEnd, Text(c.prefix).size())) << text;
        }
    }

    // The samples as they are keep every rule.
    for (const char* sample : {"isdoc-pdf_test001.isdoc", "dsig-demo_priklad.isdoc", "czreg_invoice.isdoc"})
    {
        SCOPED_TRACE(sample);
        CsLectorix reader(m_pSettings);
        ASSERT_TRUE(reader.Open(CString(AppTest::SamplePath(sample))).IsOk());
        const CsReaderResult rules = reader.ValidateBusinessRules();
        EXPECT_TRUE(rules.IsOk());
        EXPECT_EQ(0, rules.GetRecords().GetCount());
        EXPECT_EQ(1, reader.IsValid());
    }
}

TEST_F(CsLectorixTest, ReadingOnAWorkerGivesWhatOpenGives)
{
    std::string invalid = AppTest::ReadFile(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
    invalid.insert(invalid.find("</ID>") + 5, "\n<Forbidden>x</Forbidden>");
    const std::string paths[] = {
        AppTest::SamplePath("isdoc-pdf_ABRAGx_ISDOC_FV-1-2021.isdoc"),
        AppTest::SamplePath("node-isdoc-pdf_test000.isdocx"),
        m_scratch.Write("invalid.isdoc", invalid),
        m_scratch.Write("not-xml.isdoc", "this is no XML"),
        m_scratch.Write("version.isdoc", "<Invoice xmlns=\"http://isdoc.cz/namespace/2013\" version=\"5.4\">"
                                         "<DocumentType>1</DocumentType></Invoice>"),
    };
    const auto texts = [](const CsReaderResult& result)
    {
        std::vector<std::string> lines;
        for (INT_PTR i = 0; i < result.GetRecords().GetCount(); ++i)
        {
            lines.emplace_back(result.GetRecords().GetAt(i).GetText().GetString());
        }
        return lines;
    };
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        // Both readers hold another document first: what they hold afterwards comes from the second file.
        const CString before(AppTest::SamplePath("isdoc-pdf_test001.isdoc"));
        CsLectorix opened(m_pSettings);
        ASSERT_TRUE(opened.Open(before).IsOk());
        m_boxes.m_texts.clear();
        const CsReaderResult byOpen = opened.Open(CString(path));
        const std::vector<std::string> boxesOfOpen = m_boxes.m_texts;

        m_boxes.m_texts.clear();
        CsLectorix accepted(m_pSettings);
        ASSERT_TRUE(accepted.Open(before).IsOk());
        m_boxes.m_texts.clear();
        CsReadOrder order = CsLectorix::PrepareRead(CString(path), CsLectorix::ReadDocumentBytes(CString(path)));
        ASSERT_TRUE(order.reading.valid());
        const CsReaderResult byWorker = accepted.Accept(order.reading.get(), order.pBytes);

        EXPECT_EQ(byOpen.IsOk(), byWorker.IsOk());
        EXPECT_EQ(texts(byOpen), texts(byWorker));
        EXPECT_EQ(boxesOfOpen, m_boxes.m_texts);
        EXPECT_EQ(opened.IsLoaded(), accepted.IsLoaded());
        EXPECT_EQ(opened.IsPackage(), accepted.IsPackage());
        EXPECT_EQ(opened.GetDisplayPath().Str(), accepted.GetDisplayPath().Str());
        EXPECT_EQ(opened.RenderHtml().Str(), accepted.RenderHtml().Str());
    }
}
