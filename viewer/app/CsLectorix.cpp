// SPDX-License-Identifier: MIT
#include "viewer/app/CsLectorix.h"

#include "common/CsFileUtils.h"
#include "isdoc/io/CsISDOCResMgr.h"
#include "isdoc/io/CsIsDocDocumentRecognitier.h"
#include "isdoc/io/CsIsDocInvoiceFactory.h"
#include "isdoc/io/CsPackageLimits.h"
#include "isdoc/io/ISDOCRecognizedPackage.h"
#include "isdoc/model/CsIsDocBusinessValidationException.h"
#include "isdoc/model/CsIsDocDocumentBase.h"
#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "isdoc/model/CsQvnISDOCConstants.h"
#include "viewer/app/CsAccountingHandOver.h"
#include "viewer/app/CsFailureTexts.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsRefusalTexts.h"
#include "viewer/app/CsSchemaErrorTexts.h"
#include "viewer/app/CsSourcePage.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "xml/CsLibXml2Layer.h"
#include "xml/CsXmlDoc.h"
#include "xml/CsXmlDocText.h"
#include "xml/CsXmlSchemaValidationException.h"
#include "xml/XmlExceptionCodes.h"

#include <fcntl.h>
#include <libxml/tree.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace
{
BOOL WriteWholeFile(const CString& path, std::string_view bytes)
{
    const int fd = open(path.GetString(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        return FALSE;
    }
    bool ok = true;
    for (std::size_t written = 0; ok && written < bytes.size();)
    {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = close(fd) == 0 && ok;
    return ok ? TRUE : FALSE;
}

// The page workers' threads. Nobody waits for their work, but an ended one is joined, and only then gives back its
// hold on the XML layer: libxml2 frees a thread's own state when the thread goes, and only while it is still started
// (its cleanup forgets the states of threads still there). Joined on the window thread, so the layer's cleanup runs
// there too, and so does the release of what a worker reads that the window thread owns (a loaded document, whose
// handles count on that thread alone). Never destroyed, so that a thread still running at exit is no joinable
// std::thread being destroyed.
struct CsWorkerThreads
{
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> pEnded;
        std::shared_ptr<void> pHeld;
    };
    std::mutex mutex;
    std::vector<Worker> threads;

    void Add(std::thread thread, std::shared_ptr<std::atomic<bool>> ended, std::shared_ptr<void> held)
    {
        std::lock_guard<std::mutex> lock(mutex);
        threads.push_back(Worker{std::move(thread), std::move(ended), std::move(held)});
    }

    // The threads whose work has not ended.
    int Running()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(
            std::count_if(threads.begin(), threads.end(), [](const Worker& worker) { return !worker.pEnded->load(); }));
    }

    void JoinEnded()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = threads.begin(); it != threads.end();)
        {
            if (it->pEnded->load())
            {
                it->thread.join();
                it = threads.erase(it);
                CsLibXml2Layer::UninitializeLibrary();
            }
            else
            {
                ++it;
            }
        }
    }
};

CsWorkerThreads& WorkerThreads()
{
    static auto* threads = new CsWorkerThreads();
    return *threads;
}

// The stops of the readings and pages under way on workers, which the end requests all at once (GiveUpWork).
struct CsGivenUpWork
{
    std::mutex mutex;
    std::vector<std::weak_ptr<CsXsltStop>> stops;
};

CsGivenUpWork& GivenUpWork()
{
    static auto* work = new CsGivenUpWork();
    return *work;
}

// The trace's mark of a stage of a reading or a page as it begins.
const char* StageMark(CsReadingStop::Stage stage)
{
    switch (stage)
    {
    case CsReadingStop::stRead:
        return "document bytes being read";
    case CsReadingStop::stParse:
        return "document being parsed";
    case CsReadingStop::stSchema:
        return "schema being checked";
    case CsReadingStop::stRules:
        return "rules being checked";
    case CsReadingStop::stSignature:
        return "signature being verified";
    case CsReadingStop::stPage:
        return "report page being made";
    }
    return "";
}

// The stop of a worker's reading or page, which the end can request (GiveUpWork). Each stage it begins is marked in
// the trace, after told, when given, has been called: a test that holds the worker at the mark sees the stage told.
std::shared_ptr<CsReadingStop> NewWorkerStop(std::function<void()> told = nullptr)
{
    auto stop = std::make_shared<CsReadingStop>(
        [told = std::move(told)](CsReadingStop::Stage stage)
        {
            if (told)
            {
                told();
            }
            CsOpenTrace::MarkFromWorker(StageMark(stage));
        });
    CsGivenUpWork& work = GivenUpWork();
    std::lock_guard<std::mutex> lock(work.mutex);
    std::erase_if(work.stops, [](const std::weak_ptr<CsXsltStop>& held) { return held.expired(); });
    work.stops.push_back(stop);
    return stop;
}

// What a reading given up gives: nothing, traced as given up.
CsReading GivenUpReading()
{
    CsOpenTrace::MarkFromWorker("reading given up");
    CsReading reading;
    reading.bGivenUp = true;
    return reading;
}

// The documents readers let go of once the program ends (KeepDocumentsToTheEnd); the window thread's alone, as the
// handles are. Never destroyed: the process's end frees them.
struct CsKeptDocument
{
    CsIsDocInvoicePtr pInvoice;
    CsIsDocFillFactoryPtr pFactory;
    std::shared_ptr<CsPackageFile> pPackageFile;
    CsDocumentBytes pBytes;
};

struct CsKeptToTheEnd
{
    bool bKeeping = false;
    std::vector<CsKeptDocument> documents;
};

CsKeptToTheEnd& KeptToTheEnd()
{
    static auto* kept = new CsKeptToTheEnd();
    return *kept;
}

// The end of a page made ahead, told as made only when it was and the end has not given it up: the end's own mark
// comes after the give-up (the trace orders the two), so that no page is told as made after it.
void MarkPageEnd(const CString& html, const CsXsltStop& stop)
{
    if (!CsOpenTrace::MarkFromWorkerIf("report page made ahead",
                                       [&] { return !html.IsEmpty() && !stop.IsRequested(); }))
    {
        CsOpenTrace::MarkFromWorker("report page given up");
    }
}

// A process that ends through exit() (a test program, the benchmark) lets its page workers finish first: they use
// libraries whose static objects exit() destroys. Pages nobody will see are given up first, so that only what is
// left of the readings is waited for. The viewer does not come here with workers running (see main).
void WaitForWorkers()
{
    CsLectorix::GiveUpWork();
    for (int waited = 0; WorkerThreads().Running() > 0 && waited < 3000; ++waited)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    WorkerThreads().JoinEnded();
}

// Parses the bytes of the open (never null) into a document of its own and hands it to use, on a worker that makes a
// page ahead of the reader; nothing is used when they are no XML document or the page is no longer wanted, and what
// use throws ends it quietly (the page is then made on the window thread). The document's transformations run under
// the order's stop.
template <class Use> void WithOwnReading(const CsDocumentBytes& bytes, const std::shared_ptr<CsXsltStop>& stop, Use use)
{
    try
    {
        if (stop->IsRequested())
        {
            return;
        }
        CsXmlDocPtr pDoc(new CsXmlDoc());
        pDoc->Load(*bytes, TRUE);
        pDoc->SetXsltStop(stop);
        if (pDoc->GetUnderlyingDoc() != nullptr && !stop->IsRequested())
        {
            use(*pDoc);
        }
    }
    catch (CException* e)
    {
        e->Delete();
    }
    catch (...)
    {
    }
}

// What becomes of the memory a worker's work freed: kept for the process by the thread's own arena, or given back to
// the system before the result is handed over. A page's worker frees a tree of its own, hundreds of megabytes for a
// long invoice, which the next worker and the window thread, each taking memory from an arena of its own, would take
// new memory beside rather than reuse. The trim goes through every arena, the window thread's too, holding each while
// it does, and returns the free top of the window thread's heap: it is done while the window thread still waits for
// the page, not beside its work with the page (writing it, filling the document tree), and it leaves the heap's growth
// step at that top. Done after the handing over, with nothing left at the top, it held the window thread up a tenth of
// a second of a long invoice, waiting for the arena and faulting the heap's pages in again. The reading frees little,
// and keeps its tree.
enum class CsFreedMemory
{
    Kept,
    GivenBack
};

// Runs work on a thread of its own that nobody waits for: a page that is no longer wanted (another file opened, the
// window closed) is finished and dropped without holding anyone up. The work holds copies and shared handles of all
// it uses but held, which the window thread owns: held (made on the window thread, and copied nowhere else) goes on
// the window thread once the thread has been joined. The XML layer stays started for the work until then too. done,
// when given, is called on the thread once the result can be taken. Throws std::system_error when no thread starts.
template <class Result, class Work>
std::future<Result> StartDetached(Work work, CsFreedMemory freed = CsFreedMemory::Kept,
                                  std::shared_ptr<void> held = nullptr, std::function<void()> done = nullptr)
{
    static const bool waitsAtExit = std::atexit(WaitForWorkers) == 0;
    static_cast<void>(waitsAtExit);
    // Taken here, on the window thread, where the layer may be started.
    CsLibXml2Layer::InitializeLibrary();
    std::promise<Result> promise;
    std::future<Result> result = promise.get_future();
    WorkerThreads().JoinEnded();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try
    {
        std::thread thread(
            [promise = std::move(promise), work = std::move(work), done = std::move(done), ended, freed]() mutable
            {
                {
                    // What the work holds (a document, its bytes) goes here, before the work is told ended: once no
                    // worker runs, the end lets the process's static objects go, and a document freed after them
                    // would find its libraries' state gone.
                    auto ownWork = std::move(work);
                    auto ownDone = std::move(done);
                    auto ownPromise = std::move(promise);
                    try
                    {
                        Result made = ownWork();
                        if (freed == CsFreedMemory::GivenBack)
                        {
                            malloc_trim(CsLectorix::HeapGrowthStep);
                        }
                        ownPromise.set_value(std::move(made));
                    }
                    catch (...)
                    {
                        ownPromise.set_exception(std::current_exception());
                    }
                    if (ownDone)
                    {
                        ownDone();
                    }
                }
                ended->store(true);
            });
        WorkerThreads().Add(std::move(thread), std::move(ended), std::move(held));
    }
    catch (const std::system_error&)
    {
        CsLibXml2Layer::UninitializeLibrary();
        throw;
    }
    return result;
}

// The source page of a document's text, on a worker; empty when the page is no longer wanted, also when that comes
// while it is being made, and when it cannot be made (the window thread then makes it when it is asked for).
CString SourcePageOfText(const CsXmlDocText& text, const CsXsltStop& stop)
{
    CsOpenTrace::MarkFromWorker("source page begun");
    CString page;
    try
    {
        if (!stop.IsRequested())
        {
            text.Write([&](std::string_view xml) { page = CsSourcePage::Build(xml); }, &stop);
        }
    }
    catch (const std::exception&)
    {
        page.Empty();
    }
    return stop.IsRequested() ? CString() : page;
}

// The source page of a plain XML document's bytes (never null), made as BuildSourcePage makes it of the document the
// reader holds; empty when they are no XML document or the page is no longer wanted.
CString SourcePageOf(const CsDocumentBytes& bytes, const std::shared_ptr<CsXsltStop>& stop)
{
    CString page;
    WithOwnReading(bytes, stop, [&](CsXmlDoc& doc) { page = SourcePageOfText(CsXmlDocText(doc), *stop); });
    return page;
}

// Starts making order's source page on a thread of its own with make(stop), which the order stops when it is dropped,
// with freed, held and done as StartDetached takes them; without a thread the page is made on the window thread when it
// is asked for.
template <class Make>
void StartSourcePage(CsSourceOrder& order, Make make, CsFreedMemory freed, std::shared_ptr<void> held = nullptr,
                     std::function<void()> done = nullptr)
{
    auto stop = NewWorkerStop();
    try
    {
        order.page = StartDetached<CString>(
            [make = std::move(make), stop]()
            {
                const CsReadingStop::Scope scope(stop);
                return make(stop);
            },
            freed, std::move(held), std::move(done));
        order.stop = CsStopOnDrop(stop);
    }
    catch (const std::system_error&)
    {
    }
}

// The text of the document element's LocalCurrencyCode child, read from the tree alone (no node objects are made on
// a worker thread).
std::string LocalCurrencyCode(_xmlDoc* doc)
{
    const xmlNode* root = xmlDocGetRootElement(doc);
    for (const xmlNode* child = root != nullptr ? root->children : nullptr; child != nullptr; child = child->next)
    {
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST "LocalCurrencyCode") == 0)
        {
            xmlChar* text = xmlNodeGetContent(child);
            std::string code = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            xmlFree(text);
            return code;
        }
    }
    return std::string();
}

// The report template a page of the document is made with: the euro one for an invoice in euros.
CString TemplateOf(_xmlDoc* doc, const std::string& euroTemplate, const std::string& otherTemplate)
{
    return CString(LocalCurrencyCode(doc) == "EUR" ? euroTemplate : otherTemplate);
}

// A report page made on a worker from its own reading of the bytes, through the template the document's currency
// selects; a page given up (its parse or its transform stopped) leaves no page.
void MakeReportPage(CsPreparedPage& page, const CsDocumentBytes& bytes, const std::shared_ptr<CsReadingStop>& stop,
                    const std::string& euroTemplate, const std::string& otherTemplate)
{
    const CsReadingStop::Scope scope(stop);
    if (CsReadingStop::Begin(CsReadingStop::stPage))
    {
        WithOwnReading(bytes, stop,
                       [&](CsXmlDoc& doc)
                       {
                           page.strStylesheet = TemplateOf(doc.GetUnderlyingDoc(), euroTemplate, otherTemplate);
                           doc.SetConvertCodePage(0);
                           doc.SetIndent(0);
                           page.strHtml = doc.XsltTransform(page.strStylesheet);
                       });
    }
    MarkPageEnd(page.strHtml, *stop);
}
} // namespace

CsLectorix::CsLectorix(std::shared_ptr<CsReaderSettings> settings) : m_pSettings(std::move(settings)) {}

CsLectorix::~CsLectorix()
{
    Reset();
}

void CsLectorix::Reset()
{
    if (KeptToTheEnd().bKeeping && IsLoaded())
    {
        KeptToTheEnd().documents.push_back(CsKeptDocument{m_pInvoice, m_pFactory, m_pPackageFile, m_pBytes});
    }
    m_readingRules.reset();
    m_pBytes = nullptr;
    m_Verdict = CsSignatureVerdict();
    m_bSignatureChecked = FALSE;
    m_bRulesChecked = FALSE;
    m_iValid = 0;
    m_iSelectedSupplement = -1;
    m_pInvoice = nullptr;
    m_pFactory = nullptr;
    m_pPackageFile.reset();
    if (!m_strSupplementTemp.IsEmpty())
    {
        CsTempFolder::DeleteFile(m_strSupplementTemp);
        m_strSupplementTemp.Empty();
    }
    // A document a worker has read its source page from goes with its last handle here, once that worker has ended.
    WorkerThreads().JoinEnded();
}

void CsLectorix::ClearDocument()
{
    if (KeptToTheEnd().bKeeping && IsLoaded())
    {
        KeptToTheEnd().documents.push_back(CsKeptDocument{m_pInvoice, m_pFactory, m_pPackageFile, m_pBytes});
    }
    m_readingRules.reset();
    m_pBytes = nullptr;
    m_pInvoice = nullptr;
    m_pFactory = nullptr;
    m_pPackageFile.reset();
    m_iSelectedSupplement = -1;
    m_iValid = 0;
    m_bRulesChecked = FALSE;
}

void CsLectorix::Close()
{
    Reset();
    ClearDocument();
}

BOOL CsLectorix::IsLoaded() const
{
    return m_pInvoice.Ptr() != nullptr ? TRUE : FALSE;
}

CsReaderResult CsLectorix::Open(const CString& path)
{
    Reset();
    const CsDocumentBytes bytes = ReadDocumentBytes(path);
    return Accept(Read(path, bytes), bytes);
}

CsDocumentBytes CsLectorix::ReadDocumentBytes(const CString& path)
{
    if (path.IsEmpty() || CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION))
    {
        return nullptr;
    }
    // Read as every file of a user's path is (only a regular file, never waited on); one that grows past the limit
    // while it is read is refused.
    std::string bytes;
    CsFileUtils::ReadRefusal refusal = CsFileUtils::rrNone;
    if (!CsFileUtils::ReadWholeFile(path, bytes, refusal, CsPackageLimits::GetMaxDocumentSize()))
    {
        return nullptr;
    }
    return std::make_shared<const CString>(std::move(bytes));
}

ISDOCRecognizedPackage CsLectorix::Read(const CString& path, const CsDocumentBytes& bytes)
{
    return bytes ? CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(path, *bytes)
                 : CsIsDocDocumentRecognitier::LoadISDOCDocumentComplete(path);
}

CsReading CsLectorix::ReadAndCheck(const CString& path, const CsDocumentBytes& bytes)
{
    CsReading reading;
    reading.package = Read(path, bytes);
    // A stop that came at any stage of the library's reading may have left it short: it is never taken.
    if (CsReadingStop::IsCurrentRequested())
    {
        return GivenUpReading();
    }
    CsIsDocInvoiceFactory* factory =
        IsAccepted(reading.package) ? CsIsDocInvoiceFactory::FromFactory(reading.package.m_pFactory) : nullptr;
    if (factory == nullptr)
    {
        return reading;
    }
    if (!CsReadingStop::Begin(CsReadingStop::stRules))
    {
        return GivenUpReading();
    }
    reading.bRulesValid = CsIsDocInvoicePtr(reading.package.m_pDocument)->Validate(&reading.rules);
    // The signature check runs in the XML library and cannot be stopped inside; its policy bounds it by what it
    // allows, and a reading given up meanwhile still gives nothing.
    if (!CsReadingStop::Begin(CsReadingStop::stSignature))
    {
        return GivenUpReading();
    }
    reading.signature = factory->GetSignatureReport();
    reading.bChecked = true;
    return CsReadingStop::IsCurrentRequested() ? GivenUpReading() : reading;
}

CsReadOrder CsLectorix::PrepareRead(const CString& path, const CsDocumentBytes& bytes, std::function<void()> told)
{
    CsReadOrder order;
    order.pBytes = bytes;
    auto stop = NewWorkerStop(told);
    try
    {
        order.reading = StartDetached<CsReading>(
            [file = std::string(path.GetString()), bytes, stop]()
            {
                const CsReadingStop::Scope scope(stop);
                // A package's bytes are read by the document library.
                CsReading reading = bytes || CsReadingStop::Begin(CsReadingStop::stRead)
                                        ? ReadAndCheck(CString(file), bytes)
                                        : GivenUpReading();
                if (!reading.bGivenUp)
                {
                    CsOpenTrace::MarkFromWorker("file read ahead");
                }
                return reading;
            },
            CsFreedMemory::Kept, nullptr, std::move(told));
        order.pProgress = stop;
        order.stop = CsStopOnDrop(stop);
    }
    catch (const std::system_error&)
    {
        // No thread: the future stays empty and the caller reads on its own thread.
    }
    return order;
}

BOOL CsLectorix::IsAccepted(const ISDOCRecognizedPackage& package)
{
    return package.m_Detail.m_bSupported && package.m_bComplete &&
                   CsIsDocInvoicePtr(package.m_pDocument).Ptr() != nullptr
               ? TRUE
               : FALSE;
}

CsReaderResult CsLectorix::Accept(const CsReading& reading, const CsDocumentBytes& bytes)
{
    if (reading.bGivenUp)
    {
        Reset();
        return CsReaderResult(0);
    }
    CsReaderResult result = Accept(reading.package, bytes);
    if (IsLoaded() && reading.bChecked)
    {
        m_Verdict = CsSignatureVerdict::FromReport(reading.signature);
        m_bSignatureChecked = TRUE;
        m_readingRules = std::make_pair(reading.bRulesValid, reading.rules);
    }
    return result;
}

CsReaderResult CsLectorix::Accept(const ISDOCRecognizedPackage& package, const CsDocumentBytes& bytes)
{
    Reset();
    const CsIsDocInvoicePtr invoice(package.m_pDocument);
    if (IsAccepted(package))
    {
        m_strPath = package.m_sSourcePath;
        m_pBytes = package.m_Detail.m_bPackage ? nullptr : bytes;
        m_pFactory = package.m_pFactory;
        m_pInvoice = invoice;
        m_pPackageFile = package.m_Detail.m_bPackage ? package.m_pPackageFile : nullptr;
        return CsReaderResult(1);
    }

    CsReaderResult result(0);
    if (package.m_Detail.m_bSupported)
    {
        // The document is an ISDOC invoice of a version this program reads, but its schema refused it. Each error
        // is said in the program's words; the first box gives how many there are and the first of them.
        for (INT_PTR i = 0; i < package.m_SchemaErrors.GetCount(); ++i)
        {
            const CsXmlSchemaValidationException& error = package.m_SchemaErrors.GetAt(i);
            if (error.GetLineNumber() > 0)
            {
                CString line;
                line.Format(CsISDOCResMgr::LoadStringA(1513).GetString(), error.GetLineNumber());
                result.AddRecord(CsStatusRecord::Error, line);
            }
            result.AddRecord(CsStatusRecord::Error, CsSchemaErrorTexts::Describe(error));
            result.AddRecord(CsStatusRecord::Error, CsISDOCResMgr::LoadStringA(1514));
        }
        // The check keeps its first errors only; the rest are counted.
        const CString further =
            CsSchemaErrorTexts::Further(package.m_iFurtherSchemaErrors, package.m_bSchemaErrorsStopped);
        if (!further.IsEmpty())
        {
            result.AddRecord(CsStatusRecord::Error, further);
        }
        result.SetReason(CsSchemaErrorTexts::Summary(package.m_SchemaErrors, package.m_Detail.m_Version,
                                                     package.m_iFurtherSchemaErrors, package.m_bSchemaErrorsStopped));
        return result;
    }

    // Not an ISDOC document, or one of a version or type this program does not read. The file is left as it
    // is, also when it lies in the documents folder: nothing is deleted without the user's consent. Why the file
    // was not read as a document (what it is instead, the package's or the parser's reason) follows the statement,
    // in the records and in the box: the box is what the user reads first, before the records can be seen.
    const CString message = CsRefusalTexts::Unsupported(package.m_Detail);
    result.AddRecord(CsStatusRecord::Error, message);
    CString reasons;
    const auto addReason = [&](const CString& reason)
    {
        result.AddRecord(CsStatusRecord::Error, reason);
        reasons += reasons.IsEmpty() ? reason : "\n" + reason;
    };
    if (const CString root = CsRefusalTexts::UnrecognisedRoot(package.m_Detail); !root.IsEmpty())
    {
        addReason(root);
    }
    for (INT_PTR i = 0; i < package.m_SchemaErrors.GetCount(); ++i)
    {
        const CsXmlSchemaValidationException& record = package.m_SchemaErrors.GetAt(i);
        const CString reason = CsRefusalTexts::LoadRefusal(record);
        if (!reason.IsEmpty())
        {
            addReason(reason);
        }
        // The XML layer's English (with libxml2's code where the parser refused the file) is for developers.
        if (record.m_iErrorCode == XmlExceptionCodes::XML_FILE_PARSE_FAILED)
        {
            CsFailureTexts::TellDevelopers(record.GetMessage());
        }
    }
    // A blank line between the statement and its reasons, one reason a line. A quiet reader leaves the saying to
    // its caller.
    const CString said = reasons.IsEmpty() ? message : message + "\n\n" + reasons;
    if (m_bQuiet)
    {
        result.SetReason(said);
        return result;
    }
    CQvnMsgBox::ShowAppMessageBox(said, MB_OK, 0);
    return result;
}

BOOL CsLectorix::ShareDocument(const CsLectorix& other)
{
    Reset();
    if (!other.IsLoaded())
    {
        return FALSE;
    }
    m_pInvoice = other.m_pInvoice;
    m_pFactory = other.m_pFactory;
    m_pPackageFile = other.m_pPackageFile;
    m_strPath = other.m_strPath;
    m_pBytes = other.m_pBytes;
    m_Verdict = other.m_Verdict;
    m_iValid = other.m_iValid;
    m_bSignatureChecked = other.m_bSignatureChecked;
    m_bRulesChecked = other.m_bRulesChecked;
    m_readingRules = other.m_readingRules;
    return TRUE;
}

int CsLectorix::VerifySignature()
{
    m_Verdict = CsSignatureVerdict();
    if (IsLoaded())
    {
        if (CsIsDocInvoiceFactory* factory = CsIsDocInvoiceFactory::FromFactory(m_pFactory))
        {
            // A valid signature proves only that its certificate's key signed: who that is, is what the chain says,
            // which the report carries beside the state.
            m_Verdict = CsSignatureVerdict::FromReport(factory->GetSignatureReport());
        }
    }
    m_bSignatureChecked = IsLoaded();
    return m_Verdict.iState;
}

CsReaderResult CsLectorix::ValidateBusinessRules()
{
    m_iValid = 1;
    if (!IsLoaded())
    {
        return CsReaderResult(1);
    }
    m_bRulesChecked = TRUE;
    const BOOL foreignCurrency = m_pInvoice->GetForeignCurrencyCode().IsEmpty() ? FALSE : TRUE;
    CsIsDocValidationErrors errors;
    const int valid = m_readingRules ? m_readingRules->first : m_pInvoice->Validate(&errors);
    if (m_readingRules)
    {
        errors = m_readingRules->second;
    }
    if (valid)
    {
        return CsReaderResult(1);
    }
    m_iValid = 0;
    CsReaderResult result(0);
    for (INT_PTR i = 0; i < errors.GetSize(); ++i)
    {
        CsIsDocBusinessValidationException& error = errors[i];
        CString prefix;
        switch (error.m_eValidationCode)
        {
        case BusinessValidationCodes::ForeignAmountMissing:
            prefix = foreignCurrency ? CsISDOCResMgr::LoadStringA(1522) : CString();
            break;
        case BusinessValidationCodes::ForeignAmountUnexpected:
            prefix = foreignCurrency ? CString() : CsISDOCResMgr::LoadStringA(1523);
            break;
        case BusinessValidationCodes::InvalidUuid:
            prefix = CsISDOCResMgr::LoadStringA(1524);
            break;
        default:
            break;
        }
        error.PrependMessagePart(prefix);
        result.AddRecord(CsStatusRecord::Error, CsVisibleText::Shown(error.m_strMessage));
    }
    return result;
}

CsIsDocInvoicePtr CsLectorix::GetInvoice() const
{
    return m_pInvoice;
}

CString CsLectorix::GetLocalCurrencyCode() const
{
    return IsLoaded() ? m_pInvoice->GetLocalCurrencyCode() : CString();
}

CsXmlDocPtr CsLectorix::LoadedSource() const
{
    CsIsDocInvoiceFactory* factory = IsLoaded() ? CsIsDocInvoiceFactory::FromFactory(m_pFactory) : nullptr;
    return factory != nullptr ? factory->GetCurrentSource() : CsXmlDocPtr(static_cast<CsXmlDoc*>(nullptr));
}

CString CsLectorix::Transform(const CString& stylesheet, int indent) const
{
    CsIsDocInvoiceFactory* factory = IsLoaded() ? CsIsDocInvoiceFactory::FromFactory(m_pFactory) : nullptr;
    if (factory == nullptr)
    {
        return CString();
    }
    // The language and currency templates import one core template from a sibling folder.
    CsLibXml2Layer::AddStylesheetRoot(CsReaderSettings::ProgramFolder());
    return factory->TransformDocument(stylesheet, indent);
}

CsPageTemplates CsPageTemplates::Selected(const CsReaderSettings& settings, int language)
{
    CsReaderSettings euro(settings);
    euro.SelectReportTemplate(1, language);
    CsReaderSettings other(settings);
    other.SelectReportTemplate(0, language);
    return CsPageTemplates{euro.GetReportTemplate(), other.GetReportTemplate()};
}

CsPageTemplates CsPageTemplates::Only(const CString& stylesheet)
{
    return CsPageTemplates{stylesheet, stylesheet};
}

CsPageOrder CsLectorix::PreparePage(const CString& path, const CsDocumentBytes& bytes, const CsReaderSettings& settings,
                                    int language)
{
    return PreparePage(path, bytes, CsPageTemplates::Selected(settings, language));
}

CsPageOrder CsLectorix::PreparePage(const CString& path, const CsDocumentBytes& bytes, const CsPageTemplates& templates,
                                    std::function<void()> done)
{
    // The worker gets its own copies of every text; the templates' sibling folder is registered here, once.
    CsLibXml2Layer::AddStylesheetRoot(CsReaderSettings::ProgramFolder());
    CsPageOrder order;
    order.pBytes = bytes;
    auto stop = NewWorkerStop();
    if (!bytes)
    {
        // No plain document's bytes (a package, a file not read): no page is made ahead, and the order gives the path.
        std::promise<CsPreparedPage> none;
        CsPreparedPage page;
        page.strPath = path;
        none.set_value(page);
        order.page = none.get_future();
        return order;
    }
    try
    {
        order.page = StartDetached<CsPreparedPage>(
            [file = std::string(path.GetString()), bytes, stop,
             euroTemplate = std::string(templates.strEuro.GetString()),
             otherTemplate = std::string(templates.strOther.GetString())]()
            {
                CsPreparedPage page;
                page.strPath = CString(file);
                MakeReportPage(page, bytes, stop, euroTemplate, otherTemplate);
                return page;
            },
            CsFreedMemory::GivenBack, nullptr, std::move(done));
        order.stop = CsStopOnDrop(stop);
    }
    catch (const std::system_error&)
    {
        // No thread: the future stays empty and the page is made on the window thread, as for any other file.
    }
    return order;
}

CsOpenOrder CsLectorix::PrepareOpen(const CString& path, const CsDocumentBytes& bytes, const CsPageTemplates& templates,
                                    std::function<void()> told)
{
    CsOpenOrder order;
    if (bytes)
    {
        order.read = PrepareRead(path, bytes, told);
        order.page = PreparePage(path, bytes, templates, told);
        return order;
    }
    CsLibXml2Layer::AddStylesheetRoot(CsReaderSettings::ProgramFolder());
    // One stop for the reading and the page its worker makes: either given up gives up both.
    auto stop = NewWorkerStop(told);
    // Set by the reading's worker before its own result: whoever takes the reading finds its page there too.
    auto page = std::make_shared<std::promise<CsPreparedPage>>();
    std::future<CsPreparedPage> pageFuture = page->get_future();
    try
    {
        order.read.reading = StartDetached<CsReading>(
            [file = std::string(path.GetString()), stop, page,
             euroTemplate = std::string(templates.strEuro.GetString()),
             otherTemplate = std::string(templates.strOther.GetString())]()
            {
                const CsReadingStop::Scope scope(stop);
                CsPreparedPage made;
                made.strPath = CString(file);
                CsReading reading;
                try
                {
                    reading = CsReadingStop::Begin(CsReadingStop::stRead) ? ReadAndCheck(made.strPath, nullptr)
                                                                          : GivenUpReading();
                }
                catch (...)
                {
                    page->set_value(made);
                    throw;
                }
                if (reading.bGivenUp)
                {
                    page->set_value(made);
                    return reading;
                }
                CsOpenTrace::MarkFromWorker("file read ahead");
                // The page of the document just parsed, on this thread, which hands the document over only after it:
                // no other thread touches it meanwhile. What throws leaves the page to the window thread.
                CsIsDocInvoiceFactory* factory =
                    reading.bChecked ? CsIsDocInvoiceFactory::FromFactory(reading.package.m_pFactory) : nullptr;
                if (factory != nullptr && !CsReadingStop::Begin(CsReadingStop::stPage))
                {
                    page->set_value(made);
                    return GivenUpReading();
                }
                if (factory != nullptr)
                {
                    const CsXmlDocPtr source = factory->GetCurrentSource();
                    try
                    {
                        made.strStylesheet = TemplateOf(source->GetUnderlyingDoc(), euroTemplate, otherTemplate);
                        made.pPackage = reading.package.m_pPackageFile;
                        source->SetXsltStop(stop);
                        made.strHtml = factory->TransformDocument(made.strStylesheet, 0);
                        MarkPageEnd(made.strHtml, *stop);
                    }
                    catch (CException* e)
                    {
                        e->Delete();
                        made.strHtml.Empty();
                    }
                    catch (...)
                    {
                        made.strHtml.Empty();
                    }
                    // The window thread transforms the document later under no stop of this order.
                    source->SetXsltStop(nullptr);
                }
                page->set_value(made);
                return reading;
            },
            CsFreedMemory::Kept, nullptr, std::move(told));
        order.read.pProgress = stop;
        order.read.stop = CsStopOnDrop(stop);
        order.page.page = std::move(pageFuture);
        order.page.stop = CsStopOnDrop(stop);
    }
    catch (const std::system_error&)
    {
        // No thread: both are made on the window thread.
    }
    return order;
}

void CsLectorix::GiveUpWork()
{
    CsGivenUpWork& work = GivenUpWork();
    CsOpenTrace::InOrder(
        [&]
        {
            std::lock_guard<std::mutex> lock(work.mutex);
            for (const std::weak_ptr<CsXsltStop>& held : work.stops)
            {
                if (const auto stop = held.lock())
                {
                    stop->Request();
                }
            }
            work.stops.clear();
        });
}

void CsLectorix::KeepDocumentsToTheEnd()
{
    KeptToTheEnd().bKeeping = true;
}

CsReadOrder CsLectorix::PrepareReadOfFile(const CString& path, std::function<void()> told)
{
    CsReadOrder order;
    // A package's bytes are read by the document library on the worker; nothing is read here.
    if (path.IsEmpty() || CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION))
    {
        return PrepareRead(path, nullptr, std::move(told));
    }
    auto bytesRead = std::make_shared<std::promise<CsDocumentBytes>>();
    std::shared_future<CsDocumentBytes> bytes = bytesRead->get_future().share();
    auto stop = NewWorkerStop(told);
    try
    {
        order.reading = StartDetached<CsReading>(
            [file = std::string(path.GetString()), bytesRead, stop]()
            {
                const CsReadingStop::Scope scope(stop);
                // A file on a slow or stalled share keeps this worker, never the window.
                CsDocumentBytes read;
                if (CsReadingStop::Begin(CsReadingStop::stRead))
                {
                    try
                    {
                        read = ReadDocumentBytes(CString(file));
                    }
                    catch (...)
                    {
                        read = nullptr;
                    }
                }
                // Set on every way, as the page's worker waits for them.
                bytesRead->set_value(read);
                if (CsReadingStop::IsCurrentRequested())
                {
                    return GivenUpReading();
                }
                CsReading reading = ReadAndCheck(CString(file), read);
                if (!reading.bGivenUp)
                {
                    CsOpenTrace::MarkFromWorker("file read ahead");
                }
                return reading;
            },
            CsFreedMemory::Kept, nullptr, std::move(told));
        order.bytesRead = std::move(bytes);
        order.pProgress = stop;
        order.stop = CsStopOnDrop(stop);
    }
    catch (const std::system_error&)
    {
        // No thread: the future stays empty and the caller reads on its own thread.
    }
    return order;
}

CsOpenOrder CsLectorix::PrepareOpenOfFile(const CString& path, const CsPageTemplates& templates,
                                          std::function<void()> told)
{
    if (path.IsEmpty() || CsFileUtils::HasExtension(path, CsQvnISDOCConstants::ISDOC_PACKAGE_EXTENSION))
    {
        return PrepareOpen(path, nullptr, templates, std::move(told));
    }
    CsLibXml2Layer::AddStylesheetRoot(CsReaderSettings::ProgramFolder());
    CsOpenOrder order;
    order.read = PrepareReadOfFile(path, told);
    if (!order.read.bytesRead.valid())
    {
        return order;
    }
    // The page of the bytes the reading's worker reads, made beside the reading once they are read.
    auto stop = NewWorkerStop();
    try
    {
        order.page.page = StartDetached<CsPreparedPage>(
            [file = std::string(path.GetString()), bytesRead = order.read.bytesRead, stop,
             euroTemplate = std::string(templates.strEuro.GetString()),
             otherTemplate = std::string(templates.strOther.GetString())]()
            {
                CsPreparedPage page;
                page.strPath = CString(file);
                page.pBytes = bytesRead.get();
                if (!page.pBytes)
                {
                    return page;
                }
                MakeReportPage(page, page.pBytes, stop, euroTemplate, otherTemplate);
                return page;
            },
            CsFreedMemory::GivenBack, nullptr, std::move(told));
        order.page.stop = CsStopOnDrop(stop);
    }
    catch (const std::system_error&)
    {
        // No thread: the page is made on the window thread.
    }
    return order;
}

CsPageOrder CsLectorix::PrepareDocumentPage(std::function<void()> done) const
{
    const CsXmlDocPtr source = LoadedSource();
    if (!source.Ptr() || !m_pSettings)
    {
        return CsPageOrder();
    }
    const CsPageTemplates templates = CsPageTemplates::Only(m_pSettings->GetReportTemplate());
    if (m_pBytes)
    {
        return PreparePage(m_strPath, m_pBytes, templates, std::move(done));
    }
    // A transformation writes into the tree it reads (see CsXmlDocText): the worker transforms a tree of its own,
    // parsed from the text of the one the window thread holds, whose handle keeps it until the worker has been joined.
    CsLibXml2Layer::AddStylesheetRoot(CsReaderSettings::ProgramFolder());
    CsPageOrder order;
    auto text = std::make_shared<const CsXmlDocText>(*source);
    auto stop = NewWorkerStop();
    try
    {
        order.page = StartDetached<CsPreparedPage>(
            [file = std::string(m_strPath.GetString()), package = std::shared_ptr<const CsPackageFile>(m_pPackageFile),
             text, stop, stylesheet = std::string(templates.strEuro.GetString())]()
            {
                CsPreparedPage page;
                page.strPath = CString(file);
                page.pPackage = package;
                CsDocumentBytes bytes;
                text->Write([&](std::string_view xml) { bytes = std::make_shared<const CString>(std::string(xml)); },
                            stop.get());
                if (!bytes)
                {
                    MarkPageEnd(CString(), *stop);
                    return page;
                }
                MakeReportPage(page, bytes, stop, stylesheet, stylesheet);
                return page;
            },
            CsFreedMemory::GivenBack, std::make_shared<CsXmlDocPtr>(source), std::move(done));
        order.stop = CsStopOnDrop(stop);
    }
    catch (const std::system_error&)
    {
        // No thread: the page is made on the window thread.
    }
    return order;
}

CString CsLectorix::RenderHtml() const
{
    if (!m_pSettings)
    {
        return CString();
    }
    return Transform(m_pSettings->GetReportTemplate(), 0);
}

BOOL CsLectorix::WriteHtml(const CString& path) const
{
    if (!IsLoaded())
    {
        return FALSE;
    }
    const CString html = RenderHtml();
    return WriteWholeFile(path, html.Str());
}

CsSourceOrder CsLectorix::PrepareSourcePage(const CString& path, const CsDocumentBytes& bytes)
{
    CsSourceOrder order;
    order.strPath = path;
    order.pBytes = bytes;
    if (!bytes)
    {
        return order;
    }
    StartSourcePage(
        order, [bytes](const std::shared_ptr<CsXsltStop>& stop) { return SourcePageOf(bytes, stop); },
        CsFreedMemory::GivenBack);
    return order;
}

CsSourceOrder CsLectorix::PrepareDocumentSourcePage(std::function<void()> done) const
{
    const CsXmlDocPtr source = LoadedSource();
    if (!source.Ptr())
    {
        return CsSourceOrder();
    }
    CsSourceOrder order;
    order.strPath = m_strPath;
    order.pBytes = m_pBytes;
    order.pPackage = m_pPackageFile;
    // The tree the reading checked is the one shown, with no second reading of the same text (nor, for a package, of
    // its entry again). The worker reads it beside this thread (CsXmlDocText says how they keep apart), and this
    // thread's own handle keeps it until the worker has been joined.
    auto text = std::make_shared<const CsXmlDocText>(*source);
    StartSourcePage(
        order, [text](const std::shared_ptr<CsXsltStop>& stop) { return SourcePageOfText(*text, *stop); },
        CsFreedMemory::Kept, std::make_shared<CsXmlDocPtr>(source), std::move(done));
    return order;
}

CString CsLectorix::BuildSourcePage() const
{
    const CsXmlDocPtr source = LoadedSource();
    if (!source.Ptr())
    {
        return CString();
    }
    CString page;
    CsXmlDocText(*source).Write([&](std::string_view xml) { page = CsSourcePage::Build(xml); });
    CsOpenTrace::Mark("source page made");
    return page;
}

CsCertInfo CsLectorix::GetSignatureCertInfo() const
{
    CsIsDocInvoiceFactory* factory = IsLoaded() ? CsIsDocInvoiceFactory::FromFactory(m_pFactory) : nullptr;
    return factory != nullptr ? factory->GetSignatureCertInfo() : CsCertInfo();
}

void CsLectorix::OpenInAccounting() const
{
    if (IsLoaded())
    {
        CsAccountingHandOver::Launch(GetDisplayPath());
    }
}

int CsLectorix::GetRunningWorkers()
{
    return WorkerThreads().Running();
}
