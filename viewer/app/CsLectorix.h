// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsCertInfo.h"
#include "isdoc/io/ISDOCRecognizedPackage.h"
#include "isdoc/model/CsIDSupplement.h"
#include "isdoc/model/CsIsDocBusinessValidationException.h"
#include "isdoc/model/CsIsDocHandles.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "viewer/app/CsSignaturePresentation.h"
#include "viewer/app/CsStatusRecord.h"
#include "viewer/app/CsSupplementPlaceholders.h"
#include "viewer/app/CsSupplementSaver.h"
#include "xml/CsReadingStop.h"
#include "xml/CsSignatureReport.h"
#include "xml/CsXmlDocPtr.h"
#include "xml/CsXsltStop.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <utility>

class CsReaderSettings;

// The bytes of a plain document (.isdoc) as one open read them: the reading that checks it and the workers that make
// its pages all take them from here, so that a page never shows other bytes than the ones checked. Shared by the
// reader and those workers; null for a package and for a file that could not be read whole.
using CsDocumentBytes = std::shared_ptr<const CString>;

// A report page made ahead on a worker thread from the bytes of the open, while the reader checks and fills the
// same bytes. It serves only once the reader has accepted them and selected the same template.
struct CsPreparedPage
{
    CString strPath;
    CString strStylesheet;
    CString strHtml; // empty when the file is no plain XML document or the transformation gave nothing
    // The reading of the package whose document the page shows; null for a plain document.
    std::shared_ptr<const CsPackageFile> pPackage;
    // The bytes the page was made from, where its worker read them; null otherwise.
    CsDocumentBytes pBytes;
};

// The report templates a page made ahead is made with: the one for a document whose local currency is the euro and
// the one for any other, as the settings select them; one template for both where the user picked it.
struct CsPageTemplates
{
    CString strEuro;
    CString strOther;

    static CsPageTemplates Selected(const CsReaderSettings& settings, int language);
    static CsPageTemplates Only(const CString& stylesheet);
};

// Asks the transformation of a worker's page to stop when the order holding it is dropped or replaced: a page no
// longer wanted gives its processor time to the next one at once, rather than after a long invoice's whole page.
class CsStopOnDrop
{
public:
    CsStopOnDrop() = default;
    explicit CsStopOnDrop(std::shared_ptr<CsXsltStop> stop) : m_pStop(std::move(stop)) {}
    CsStopOnDrop(CsStopOnDrop&& other) noexcept : m_pStop(std::move(other.m_pStop)) {}
    CsStopOnDrop& operator=(CsStopOnDrop&& other) noexcept
    {
        if (this != &other)
        {
            Request();
            m_pStop = std::move(other.m_pStop);
        }
        return *this;
    }
    ~CsStopOnDrop() { Request(); }

private:
    void Request()
    {
        if (m_pStop)
        {
            m_pStop->Request();
        }
    }

    std::shared_ptr<CsXsltStop> m_pStop;
};

// The page being made. Dropping it does not wait: the worker holds what it needs, its transformation is stopped and
// its result is dropped.
struct CsPageOrder
{
    CsDocumentBytes pBytes;
    std::future<CsPreparedPage> page;
    CsStopOnDrop stop;
};

// The XML source page of the open document made ahead on a worker thread from the tree its reading checked, or from
// bytes read again (the invoice pane starts it once its report page has loaded). Held like a page order: dropping it
// does not wait, and stops it.
struct CsSourceOrder
{
    // The bytes of the plain document it shows, or null.
    CsDocumentBytes pBytes;
    // The reading of the package whose main document it shows; null for a plain document.
    std::shared_ptr<const CsPackageFile> pPackage;
    CString strPath;
    std::future<CString> page; // empty when the bytes are no plain XML document
    CsStopOnDrop stop;
};

// What a reading of a file on a worker found: the document library's reading (recognition, schema check, fill), and
// for a document the reader takes its business rules' failures and its signature's report, checked by the worker too,
// so that no stage of a reading keeps the window thread. Texts are made of them on the window thread (Accept).
struct CsReading
{
    ISDOCRecognizedPackage package;
    // The reading was given up before its end: it holds nothing and is shown nowhere.
    bool bGivenUp = false;
    // Set when the rules and the signature were checked (a document the reader takes).
    bool bChecked = false;
    int bRulesValid = 0;
    CsIsDocValidationErrors rules;
    CsSignatureReport signature;
};

// The reading of a file started ahead on a worker thread; the reader accepts its result on the window thread.
// Dropping it does not wait: the reading is given up (its stop is requested), ends at its stage's next look at the stop
// and gives no result.
struct CsReadOrder
{
    CsDocumentBytes pBytes;
    std::future<CsReading> reading;
    // The bytes of a plain document as its reading's worker read them (PrepareReadOfFile), set before the reading's
    // result; not valid when the caller gave them.
    std::shared_future<CsDocumentBytes> bytesRead;
    // Where the reading is; null when no worker reads.
    std::shared_ptr<const CsReadingStop> pProgress;
    CsStopOnDrop stop;

    // The stage the reading has begun last.
    CsReadingStop::Stage GetStage() const { return pProgress ? pProgress->GetStage() : CsReadingStop::stRead; }

    // The bytes the reading was made from, once its result has come.
    CsDocumentBytes Bytes() const
    {
        return pBytes || !bytesRead.valid() || bytesRead.wait_for(std::chrono::seconds(0)) != std::future_status::ready
                   ? pBytes
                   : bytesRead.get();
    }
};

// The reading of a file and its report page, both on workers (PrepareOpen).
struct CsOpenOrder
{
    CsReadOrder read;
    CsPageOrder page;
};

// The viewer's reader: at most one opened ISDOC document with its path, package flag, signature state and
// business-validation flag, and the status records its operations produce. The application owns one for the open
// document; every invoice pane owns a second one for its rendering.
class CsLectorix
{
public:
    explicit CsLectorix(std::shared_ptr<CsReaderSettings> settings);
    CsLectorix(const CsLectorix&) = delete;
    CsLectorix& operator=(const CsLectorix&) = delete;
    virtual ~CsLectorix();

    // Drops the document and the attachment copy; the path stays.
    void Reset();
    void Close();
    // Recognises, validates and loads the file (an .isdoc document or an .isdocx package) through the document
    // library. Success with no records; schema errors give error records each (its line, the error in the program's
    // words, the closing text) and, as the result's reason, how many there are and the first one; a file that is
    // no ISDOC document, or of a version or type this program does not read, gives error records of that statement
    // and of each reason found (its root element, the package's, the parser's), and a message box with the
    // statement and those reasons below it (the result's reason instead, for a quiet reader). Exceptions of the
    // model pass; the reader is then left reset.
    CsReaderResult Open(const CString& path);
    // The bytes of a plain document read once, as the document library would read them: a regular file, opened
    // without blocking, no larger than the document limit. Null for a package (.isdocx) and for a file that cannot
    // be read so; the library's reading from the path then gives the reason.
    static CsDocumentBytes ReadDocumentBytes(const CString& path);
    // The document library's reading of the bytes of the file (of the file itself when they are null), as Open makes
    // it; touches no reader and may run on any thread.
    static ISDOCRecognizedPackage Read(const CString& path, const CsDocumentBytes& bytes);
    // Read, then for a document the reader takes its business rules and its signature; touches no reader and may run
    // on any thread. Each stage begins through the calling thread's reading stop (CsReadingStop::Begin): a reading
    // given up there gives nothing but bGivenUp.
    static CsReading ReadAndCheck(const CString& path, const CsDocumentBytes& bytes);
    // Starts ReadAndCheck on a worker thread; told, when given, is called on the worker each time the reading begins
    // a stage and once its result can be taken. The order's future is left empty when no thread can be started.
    static CsReadOrder PrepareRead(const CString& path, const CsDocumentBytes& bytes,
                                   std::function<void()> told = nullptr);
    // The reading and the report page of the file, both made on workers, so that nothing of an open keeps the window
    // thread: a plain document's page is made from its bytes beside the reading (PreparePage); a package's, or a
    // file's whose bytes were not read, by the reading's worker from the document the reading parsed, once the
    // reading has accepted and checked it (an empty page otherwise). told, when given, is called on a worker each time
    // the reading begins a stage and each time one of the two can be taken. Futures left empty when no thread can be
    // started.
    static CsOpenOrder PrepareOpen(const CString& path, const CsDocumentBytes& bytes, const CsPageTemplates& templates,
                                   std::function<void()> told = nullptr);
    // The same for the file alone: its bytes are read by the reading's worker (ReadDocumentBytes), never by the
    // calling thread, and the page's worker makes the page of those bytes. With PrepareReadOfFile, the reading alone.
    static CsOpenOrder PrepareOpenOfFile(const CString& path, const CsPageTemplates& templates,
                                         std::function<void()> told = nullptr);
    static CsReadOrder PrepareReadOfFile(const CString& path, std::function<void()> told = nullptr);
    // The end gives up every reading and page still under way on a worker: each ends at its next look at its stop,
    // and a page given up is not told as made.
    static void GiveUpWork();
    // From now on (the program's end) a reader that lets go of its document keeps it for the rest of the process
    // instead of freeing it: the process's end frees it at once, where freeing a long invoice's trees node by node
    // takes long (seconds under the sanitizers, which record every free). What is kept stays reachable.
    static void KeepDocumentsToTheEnd();
    // TRUE when the reading gives a document the reader takes (Accept succeeds on it).
    static BOOL IsAccepted(const ISDOCRecognizedPackage& package);
    // The second half of Open: takes the reading's document, or gives its records and message box. bytes are those
    // the reading was made from, kept for the pages of the document.
    CsReaderResult Accept(const ISDOCRecognizedPackage& package, const CsDocumentBytes& bytes = nullptr);
    // The same for a reading made on a worker; the rules and the signature it checked are taken as they are, with no
    // check of them on this thread. A reading given up is accepted as no document, with no records.
    CsReaderResult Accept(const CsReading& reading, const CsDocumentBytes& bytes = nullptr);
    // Shares the document another reader has loaded, without reading the file again; FALSE when that reader holds
    // nothing.
    BOOL ShareDocument(const CsLectorix& other);
    // The signature state (values of CsSignatureValidationResult), -1 when nothing is loaded; stored as well, with
    // the signer's record, its chain check and the texts of the check (GetSignatureVerdict).
    int VerifySignature();
    // TRUE once the loaded document's signature has been checked (by VerifySignature or by its reading).
    BOOL IsSignatureChecked() const { return IsLoaded() && m_bSignatureChecked ? TRUE : FALSE; }
    // The invoice's business rules (as its reading checked them, when it did); one error record per failed rule, with
    // the text of its kind in front.
    CsReaderResult ValidateBusinessRules();

    BOOL IsLoaded() const;
    BOOL IsPackage() const { return IsLoaded() && m_pPackageFile ? TRUE : FALSE; }
    CsIsDocInvoicePtr GetInvoice() const;
    int GetSignatureState() const { return m_Verdict.iState; }
    // The last check's state, its signer and whether a trusted authority vouches for it, and the reasons and warnings.
    const CsSignatureVerdict& GetSignatureVerdict() const { return m_Verdict; }
    int IsValid() const { return m_iValid; }
    // TRUE once the loaded document's signature and its business rules have both been checked: until then its state
    // and valid flag say nothing of it.
    BOOL IsVerdictKnown() const { return IsLoaded() && m_bSignatureChecked && m_bRulesChecked ? TRUE : FALSE; }
    // A quiet reader shows no box of its own: a file it does not read as a document gives its statement and reasons
    // as the result's reason instead (CsReaderResult::GetReason), for its caller to show.
    void SetQuiet(BOOL quiet) { m_bQuiet = quiet; }
    int GetSelectedSupplement() const { return m_iSelectedSupplement; }
    CString GetLocalCurrencyCode() const;
    BOOL IsLocalCurrencyEur() const { return GetLocalCurrencyCode() == "EUR"; }
    const CString& GetDisplayPath() const { return m_strPath; }

    // The document transformed by the settings' report template, written to the file; FALSE when nothing is loaded
    // or the file cannot be written.
    BOOL WriteHtml(const CString& path) const;
    // The rendered page as text; empty when nothing is loaded or the template gives nothing.
    CString RenderHtml() const;
    // Starts making the report page of the bytes of the file on a worker thread, with the template these settings
    // select for the document's local currency in the language. Null bytes (a package) or a broken file give an
    // empty page.
    static CsPageOrder PreparePage(const CString& path, const CsDocumentBytes& bytes, const CsReaderSettings& settings,
                                   int language);
    // The same with the templates given; done, when given, is called on the worker once the page can be taken.
    static CsPageOrder PreparePage(const CString& path, const CsDocumentBytes& bytes, const CsPageTemplates& templates,
                                   std::function<void()> done = nullptr);
    // Starts making on a worker thread the report page of the loaded document with the settings' report template: from
    // its bytes for a plain document, for a package's from the text of the tree its reading checked, which the worker
    // writes beside the window thread (never reading the package again); done, when given, is called on the worker
    // once the page can be taken. No worker when nothing is loaded or no thread starts.
    CsPageOrder PrepareDocumentPage(std::function<void()> done = nullptr) const;
    // The page that shows the document's XML text (its tree written indented), escaped and highlighted by this
    // program; empty when nothing is loaded.
    CString BuildSourcePage() const;
    // Starts making on a worker thread the page BuildSourcePage gives for the bytes of a plain XML document (not a
    // package), read on the worker; no worker for null bytes.
    static CsSourceOrder PrepareSourcePage(const CString& path, const CsDocumentBytes& bytes);
    // The same for the loaded document, plain or a package's, from the tree its reading checked, which the worker reads
    // beside the window thread (never reading it again). No worker when nothing is loaded.
    // done, when given, is called on the worker once the page can be taken.
    CsSourceOrder PrepareDocumentSourcePage(std::function<void()> done = nullptr) const;
    // The bytes the loaded document was read from; null for a package or when nothing is loaded.
    const CsDocumentBytes& GetDocumentBytes() const { return m_pBytes; }
    // The reading of the loaded package; null for a plain document or when nothing is loaded.
    const std::shared_ptr<CsPackageFile>& GetPackageFile() const { return m_pPackageFile; }
    // Page workers still running; the program does not wait for them at its exit.
    static int GetRunningWorkers();
    // How far the heap grows at a time (main sets it as the heap's top pad). Reading a long invoice builds two trees
    // of many small nodes on workers; in small steps every few pages of growth cost a system call that also holds up
    // the other threads' page faults. Pages that are never touched cost no memory. A page's worker that gives its
    // memory back leaves as much at the heap's top, where the window thread goes on taking memory.
    static constexpr int HeapGrowthStep = 64 << 20;

    // The certificate embedded in the signature of the signed document itself (the main document of a package,
    // not the package file), with its chain check done; a cleared record when nothing is loaded or there is none.
    CsCertInfo GetSignatureCertInfo() const;
    // Hands the document's path to the accounting system (CsAccountingHandOver) when a document is loaded; the
    // opener's result is not checked.
    void OpenInAccounting() const;

    // Attachments of an opened package (the names come from the document, so only their leaf is ever used as a
    // file name). The count and names of the document's attachment list, also for a plain document.
    int GetSupplementCount() const;
    CString GetSupplementName(int index) const;
    // TRUE when a package is loaded and holds the attachment.
    BOOL SupplementExists(int index) const;
    // The last component of the attachment's name; empty for a negative index, an unusable name or without a
    // package.
    CString GetSupplementFileName(int index) const;
    // The attachment written to target (replace: whether an existing target may be replaced) from the package as
    // it was opened; 0 for a negative index, an empty target, without a package or when the package does not give
    // it. An attachment whose digest matched at the open is digested again as it is written: when the bytes no
    // longer match, nothing is written and the attachment is changed from then on (IsSupplementChanged).
    int ExtractSupplementTo(int index, const CString& target, BOOL replace = TRUE);
    // With an empty target, a new file of the private temporary folder with the attachment's extension is made
    // first. On failure the file is removed, the target emptied and FALSE returned.
    BOOL ExtractSupplementToTemp(int index, CString& target);
    // A new copy in the private temporary folder, or an empty text.
    CString OpenSupplementTemp(int index);
    // The attachment becomes the selected one, and its copy the attachment temporary file (empty on failure); the
    // previous copy is deleted.
    void SelectSupplement(int index);
    const CString& GetSupplementTempPath() const { return m_strSupplementTemp; }
    void DeleteSupplementTemp();
    // Every attachment the package holds into the folder, but those whose index is in skipped; taken names get a
    // free one, nothing is replaced.
    CsSupplementSaver::Result SaveAllSupplements(const CString& folder, const std::set<int>& skipped = {});
    // What checking the attachment in the package found, naming it; empty when it checked or there is none.
    CString GetSupplementProblem(int index) const;
    // Why the attachment was not handed out: what its check found, else that it was not unpacked, with the system's
    // refusal of a new file in the private temporary folder below where there is one.
    CString GetSupplementFailure(int index) const;
    // TRUE when the package holds the attachment and its digest does not match the document's (changed after
    // sending, or damaged), or the package itself changed since it was checked (csChanged).
    BOOL IsSupplementChanged(int index) const;
    // What checking the attachment in its package found; csMissing for an index outside the list or without a
    // package.
    CsIDSupplement::CheckState GetSupplementCheckState(int index) const;
    // One warning record per attachment that did not check, in the document's order.
    CsReaderResult GetSupplementRecords() const;
    CsDocumentFacts GetDocumentFacts() const;

private:
    void ClearDocument();
    // The tree of the loaded document, as its reading checked it; a null handle when nothing is loaded.
    CsXmlDocPtr LoadedSource() const;
    // The loaded document transformed by the stylesheet file; empty when nothing is loaded.
    CString Transform(const CString& stylesheet, int indent) const;

    CsIsDocInvoicePtr m_pInvoice;
    CsIsDocFillFactoryPtr m_pFactory;
    // The package as the open read and checked it, null for a plain document: every attachment is taken from it,
    // never from the path again.
    std::shared_ptr<CsPackageFile> m_pPackageFile;
    CString m_strPath;
    CsDocumentBytes m_pBytes;
    CString m_strSupplementTemp;
    int m_iSelectedSupplement = -1;
    CsSignatureVerdict m_Verdict;
    int m_iValid = 0;
    BOOL m_bSignatureChecked = FALSE;
    BOOL m_bRulesChecked = FALSE;
    // The rules' failures as the document's reading checked them; none when it did not.
    std::optional<std::pair<int, CsIsDocValidationErrors>> m_readingRules;
    BOOL m_bQuiet = FALSE;
    std::shared_ptr<CsReaderSettings> m_pSettings;
};
