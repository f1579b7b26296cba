// SPDX-License-Identifier: MIT
#include "viewer/app/CsISDOCView.h"

#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsEndSignals.h"
#include "viewer/app/CsFailureTexts.h"
#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsMainFrame.h"
#include "viewer/app/CsOpenTrace.h"
#include "viewer/app/CsPageScheme.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsReaderSettings.h"
#include "viewer/app/CsRefusalPage.h"
#include "viewer/app/CsSignaturePresentation.h"
#include "viewer/app/CsStatusView.h"
#include "viewer/app/CsTempFolder.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CsDPI.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <chrono>
#include <exception>
#include <functional>
#include <future>

namespace
{
CString Formatted(UINT id, const CString& value)
{
    CString text;
    text.Format(LoadResString(id).GetString(), value.GetString());
    return text;
}

// The record that stands where a reading's records say that its file was opened, when its page could not be shown.
CsStatusRecord PageMissingRecord(const CString& why)
{
    return CsStatusRecord(CsStatusRecord::Error, Formatted(ReaderText::PageMissingRecord, why));
}

// Tells the pane, through the application on the window thread, of news of its work of this number; any thread.
std::function<void()> NoticeOf(int work)
{
    return [work] { CsReaderApp::NoticeWork(work); };
}

// The busy state's page while the pane reads a file or makes its page: no page of its own yet.
const char* const WorkMark = "?";
} // namespace

// The reading of a file the pane was asked to show (its bytes, its checks and its report page, each on a worker), or
// the page alone for a document the pane's reader holds already. Dropping it gives both up.
struct CsPaneWork
{
    // The mark its page carries; its workers' news name it.
    int iId = 0;
    CString strDocument;
    // The name of the package's attachment the file is a copy of; empty for any other.
    CString strName;
    // What the work is for: the document the pane was asked to show (its reading, or its page alone), or the page of
    // the view the button asked for.
    enum class Kind
    {
        Document,
        Source,
        Report
    };
    Kind eKind = Kind::Document;
    // Not valid once taken, or when only a page is made.
    CsReadOrder read;
    CsPageOrder page;
    CsSourceOrder source;
    // Set once the page being made is one the pane asked for its reader's document (no page made ahead serves).
    bool bOwnPage = false;
    std::chrono::steady_clock::time_point begun = std::chrono::steady_clock::now();
};

CsISDOCView::CsISDOCView(wxWindow* parent) : CsWebView(parent)
{
    CsPageScheme::Register();
    // The band, the records and the status bar speak of a page only once the page itself has said it has come.
    MarkPages();
    m_pSourceButton = new wxButton(this, 1032, wxString::FromUTF8(LoadResString(ReaderText::SourceButton).GetString()));
    m_pSourceButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnToggleSource(); });
    m_workTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { ShowWorkStage(); }, m_workTimer.GetId());
}

CsISDOCView::~CsISDOCView()
{
    m_pWork.reset();
    EndPreparing();
    DeleteTempFiles();
}

void CsISDOCView::BeginPreparing(const CString& page, UINT line)
{
    // The state lasts while the text names a page; for no page it would never end.
    if (page.IsEmpty())
    {
        return;
    }
    if (m_strPreparing.IsEmpty())
    {
        wxBeginBusyCursor();
    }
    m_strPreparing = page;
    if (GetReaderApp() != nullptr && line != 0)
    {
        GetReaderApp()->ShowWorkLine(line, FALSE);
    }
}

void CsISDOCView::EndPreparing()
{
    // The document's page has come, or will not: the band tells its verdict from now on.
    if (m_bVerdictHeld)
    {
        m_bVerdictHeld = FALSE;
        if (!IsBeingDeleted())
        {
            RefreshBand();
        }
    }
    if (m_strPreparing.IsEmpty())
    {
        return;
    }
    m_strPreparing.Empty();
    wxEndBusyCursor();
    if (GetReaderApp() != nullptr)
    {
        GetReaderApp()->ShowWorkLine(0, FALSE);
    }
}

void CsISDOCView::OnPageFailed(const CString& path)
{
    // A page given up for the next one the pane asked for leaves the pane busy with that one.
    if (path == m_strPreparing)
    {
        EndPreparing();
    }
}

void CsISDOCView::OnPageNotShown(const CString& path, const CString& why)
{
    (void)path;
    // The page will not come: the band tells the verdict from now on, below it that the page is missing.
    EndPreparing();
    RefreshBand();
    // A page shown before and lost since (its page process ended twice): the records said that the file was opened.
    CsChildFrame* child = GetReaderApp() != nullptr ? GetReaderApp()->GetActiveChildFrame() : nullptr;
    if (child != nullptr && child->GetStatusPane() != nullptr && child->GetDocumentPane() == this)
    {
        child->GetStatusPane()->ReplaceRecord(LoadResString(ReaderText::OpenSucceeded), PageMissingRecord(why));
    }
}

CString CsISDOCView::GetValidationText() const
{
    const CString verdict = CsWebView::GetValidationText();
    if (verdict.IsEmpty() || GetPageFailure().IsEmpty())
    {
        return verdict;
    }
    return verdict + "\n" + LoadResString(ReaderText::PageNotShown);
}

CsStatusRecords CsISDOCView::RecordsOfPage(const CsStatusRecords& records, const CString& failure)
{
    CsStatusRecords shown = records;
    for (int i = 0; !failure.IsEmpty() && i < shown.GetCount(); ++i)
    {
        if (shown.GetAt(i).GetText() == LoadResString(ReaderText::OpenSucceeded))
        {
            shown.SetAt(i, PageMissingRecord(failure));
        }
    }
    return shown;
}

void CsISDOCView::InitPane()
{
    CsWebView::InitPane();
}

wxRect CsISDOCView::GetBrowserRect() const
{
    // The page above, the button in a row of its own along the bottom edge.
    wxRect rect = CsWebView::GetBrowserRect();
    const int buttonRow = m_pSourceButton != nullptr ? m_pSourceButton->GetBestSize().y + CsDPI::ScaleY(10) : 0;
    rect.height = std::max(0, rect.height - buttonRow);
    return rect;
}

std::vector<wxWindow*> CsISDOCView::GetTabStops()
{
    std::vector<wxWindow*> stops = CsWebView::GetTabStops();
    if (m_pSourceButton != nullptr && m_pSourceButton->IsShown() && m_pSourceButton->IsEnabled())
    {
        stops.push_back(m_pSourceButton);
    }
    return stops;
}

CString CsISDOCView::AddressOf(const CString& path) const
{
    const CString url = CsPageScheme::UrlOfPath(path);
    return !url.IsEmpty() && CsTempFolder::Holds(path) ? url : path;
}

void CsISDOCView::LayoutBrowser()
{
    if (m_pSourceButton != nullptr)
    {
        const wxRect page = GetBrowserRect();
        const wxSize best = m_pSourceButton->GetBestSize();
        m_pSourceButton->SetSize(CsDPI::ScaleX(6), page.GetBottom() + 1 + CsDPI::ScaleY(5), best.x, best.y);
    }
    CsWebView::LayoutBrowser();
}

void CsISDOCView::ShowFile(const CString& path)
{
    // A copy: a refresh passes this pane's own current path, which showing the page sets to the page for a moment;
    // the pane would then go on as the page's pane, and the next refresh would read the page as a document.
    const CString document = path;
    // The page of the application's reading carries that reading's mark; the pane's own reading gets one of its own.
    auto work = std::make_unique<CsPaneWork>();
    work->iId = TakeNextPageMark();
    work->strDocument = document;
    CsPageOrder prepared = std::move(m_preparedPage);
    m_preparedPage = CsPageOrder();
    DropWork();
    m_strRefusal.Empty();
    const auto settings = GetReaderApp() != nullptr ? GetReaderApp()->GetSettings() : nullptr;
    auto reader = std::make_unique<CsLectorix>(settings);
    // The pane says itself why a file is not shown: its reader shows no box.
    reader->SetQuiet(TRUE);
    // The application's reader has just read this file: its document serves the page as well, rather than a
    // second reading of the same bytes. Any other path is read afresh.
    const CsLectorix* appReader = GetReaderApp() != nullptr ? GetReaderApp()->GetReader() : nullptr;
    const BOOL shared = appReader != nullptr && appReader->IsLoaded() && appReader->GetDisplayPath() == document &&
                        reader->ShareDocument(*appReader);
    if (shared)
    {
        m_strSupplementName.Empty();
        m_pReader = std::move(reader);
        m_sourceOrder = CsSourceOrder();
        // A page made ahead for the application's reading serves. One still on its way is not waited for: its worker
        // tells the reading's number, the page's mark, once it has come.
        if (prepared.page.valid() && prepared.page.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
            !CsEndSignals::IsEnding())
        {
            work->page = std::move(prepared);
            BeginWork(std::move(work));
            return;
        }
        const CString html = PageOfReader(prepared, document);
        if (!html.IsEmpty())
        {
            ShowReport(*work, html);
            return;
        }
        // None starts once a signal ends the program.
        if (CsEndSignals::IsEnding())
        {
            CsOpenTrace::Mark("page given up for the end");
            return;
        }
        work->page = m_pReader->PrepareDocumentPage(NoticeOf(work->iId));
        work->bOwnPage = true;
        if (!work->page.page.valid())
        {
            // No worker could be started: made here, as everything is then.
            ShowReport(*work, m_pReader->RenderHtml());
            return;
        }
        BeginWork(std::move(work));
        return;
    }
    if (CsEndSignals::IsEnding())
    {
        CsOpenTrace::Mark("reading given up for the end");
        return;
    }
    // The copy of the package's selected attachment is a document of its own: the band names it.
    if (appReader != nullptr && appReader->IsPackage() && !appReader->GetSupplementTempPath().IsEmpty() &&
        appReader->GetSupplementTempPath() == document)
    {
        work->strName = appReader->GetSupplementFileName(appReader->GetSelectedSupplement());
    }
    // Its bytes, its checks (the schema check and the fill of a long invoice take a while) and its page with the
    // template the settings select now, each on a worker.
    const CString stylesheet = settings ? settings->GetReportTemplate() : CString();
    CsOpenOrder order = CsLectorix::PrepareOpenOfFile(document, CsPageTemplates::Only(stylesheet), NoticeOf(work->iId));
    work->read = std::move(order.read);
    work->page = std::move(order.page);
    const bool started = work->read.reading.valid();
    if (!started)
    {
        // No worker could be started: read here, as everything is then.
        work->read.pBytes = CsLectorix::ReadDocumentBytes(document);
        work->read.reading = std::async(std::launch::deferred,
                                        [document, bytes = work->read.pBytes]
                                        {
                                            CsReading reading;
                                            reading.package = CsLectorix::Read(document, bytes);
                                            return reading;
                                        });
    }
    BeginWork(std::move(work));
    if (!started)
    {
        TakeReading(*m_pWork);
    }
}

void CsISDOCView::BeginWork(std::unique_ptr<CsPaneWork> work)
{
    m_pWork = std::move(work);
    m_pSourceButton->Enable(false);
    // The page on the screen is another document's until the new one has come (a file read anew keeps its own).
    if (GetCurrentPath() != m_pWork->strDocument)
    {
        CoverPage();
    }
    ExpectPage(m_pWork->iId);
    BeginPreparing(CString(WorkMark), 0);
    m_bVerdictHeld = TRUE;
    RefreshBand();
    m_workTimer.Start(CsReaderApp::WorkLineTickMs);
    ShowWorkStage();
}

void CsISDOCView::DropWork()
{
    if (!m_pWork)
    {
        return;
    }
    m_pWork.reset();
    m_workTimer.Stop();
    ExpectPage(0);
    if (m_strPreparing == WorkMark)
    {
        EndPreparing();
    }
}

void CsISDOCView::ShowWorkStage()
{
    if (!m_pWork || GetReaderApp() == nullptr)
    {
        return;
    }
    // The reading's own stage while it reads; then the page its worker may still be making.
    const UINT text =
        m_pWork->read.reading.valid() ? CsReaderApp::StageText(m_pWork->read.GetStage()) : ReaderText::PreparingPage;
    m_strWorkLine = GetReaderApp()->ShowWorkStage(text, m_pWork->begun);
}

void CsISDOCView::OnWorkNews(int work)
{
    if (!m_pWork || m_pWork->iId != work)
    {
        return;
    }
    // Nothing more is shown once a signal ends the program: the reading and its page are given up.
    if (CsEndSignals::IsEnding())
    {
        DropWork();
        CsOpenTrace::Mark("reading given up for the end");
        return;
    }
    ShowWorkStage();
    CsPaneWork& current = *m_pWork;
    if (current.eKind != CsPaneWork::Kind::Document)
    {
        ShowToggledPage(current);
        return;
    }
    if (current.read.reading.valid())
    {
        if (current.read.reading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        {
            return;
        }
        TakeReading(current);
        return;
    }
    if (current.page.page.valid() && current.page.page.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    {
        return;
    }
    const CString html = PageOfReader(current.page, current.strDocument);
    if (html.IsEmpty() && !current.bOwnPage && m_pReader && m_pReader->IsLoaded())
    {
        // The page made beside the reading does not serve (another template, say): one is made for the document read.
        current.page = m_pReader->PrepareDocumentPage(NoticeOf(current.iId));
        current.bOwnPage = true;
        if (current.page.page.valid())
        {
            return;
        }
        ShowReport(current, m_pReader->RenderHtml());
        return;
    }
    ShowReport(current, html);
}

void CsISDOCView::TakeReading(CsPaneWork& work)
{
    auto reader = std::make_unique<CsLectorix>(GetReaderApp() != nullptr ? GetReaderApp()->GetSettings() : nullptr);
    reader->SetQuiet(TRUE);
    CsReaderResult opened(0);
    CString reason;
    bool givenUp = false;
    // What the reading let through (a model's exception) refuses the file as any reason does.
    try
    {
        const CsReading reading = work.read.reading.get();
        givenUp = reading.bGivenUp;
        opened = reader->Accept(reading, work.read.Bytes());
    }
    catch (CException* e)
    {
        reason = CsFailureTexts::OfException(*e);
        e->Delete();
    }
    catch (const std::exception& e)
    {
        reason = CsFailureTexts::OfException(e);
    }
    work.read = CsReadOrder();
    // Given up only by the end, which shows nothing more.
    if (givenUp)
    {
        DropWork();
        return;
    }
    if (!reason.IsEmpty())
    {
        opened = CsReaderResult(0);
        opened.AddRecord(CsStatusRecord::Error, reason);
        opened.SetReason(reason);
    }
    // Named only once read.
    m_strSupplementName = work.strName;
    m_pReader = std::move(reader);
    m_sourceOrder = CsSourceOrder();
    if (!opened.IsOk())
    {
        RefuseDocument(work.strDocument, opened);
        return;
    }
    CheckOwnDocument();
    ShowWorkStage();
    // The page made beside the reading, once it has come.
    if (m_pWork && work.page.page.valid() &&
        work.page.page.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    {
        return;
    }
    OnWorkNews(work.iId);
}

void CsISDOCView::RefuseDocument(CString document, const CsReaderResult& result)
{
    // The reason the reader gave, else its records: a file is never refused without a word.
    m_strRefusal = result.GetReason();
    const CsStatusRecords records = result.GetRecords();
    for (int i = 0; m_strRefusal.IsEmpty() && i < records.GetCount(); ++i)
    {
        m_strRefusal = records.GetAt(i).GetText();
    }
    if (!m_strSupplementName.IsEmpty())
    {
        AddSupplementRecords(records);
    }
    DropWork();
    // A file that is no document to show says so here, and why; whatever page was shown before is not this file.
    const CString heading =
        m_strSupplementName.IsEmpty()
            ? Formatted(ReaderText::DocumentNotShown, CsVisibleText::Isolated(document))
            : Formatted(ReaderText::SupplementNotShown, CsVisibleText::Isolated(m_strSupplementName));
    // The pane's current path stays the document it last showed: a refresh reads that again.
    ShowRefusal(heading, m_strRefusal);
}

CString CsISDOCView::PageOfReader(CsPageOrder& order, const CString& document) const
{
    if (!order.page.valid() || order.page.wait_for(std::chrono::seconds(0)) != std::future_status::ready ||
        !m_pReader || !m_pReader->IsLoaded())
    {
        return CString();
    }
    CsPreparedPage page;
    try
    {
        page = order.page.get();
    }
    catch (CException* e)
    {
        e->Delete();
        return CString();
    }
    catch (const std::exception&)
    {
        return CString();
    }
    const auto settings = GetReaderApp() != nullptr ? GetReaderApp()->GetSettings() : nullptr;
    // Made from the very bytes the reader checked, or from the document of the very reading of the package it
    // holds, with the template it selected.
    const CsDocumentBytes madeFrom = page.pBytes ? page.pBytes : order.pBytes;
    const bool sameDocument = (madeFrom && madeFrom == m_pReader->GetDocumentBytes()) ||
                              (page.pPackage && page.pPackage == m_pReader->GetPackageFile());
    return page.strPath == document && sameDocument && settings && page.strStylesheet == settings->GetReportTemplate()
               ? page.strHtml
               : CString();
}

void CsISDOCView::ShowReport(CsPaneWork& work, const CString& html)
{
    const int mark = work.iId;
    const CString document = work.strDocument;
    // The work is done: whatever it still holds goes (work may be the pane's own, which this ends).
    m_pWork.reset();
    m_workTimer.Stop();
    EndPreparing();
    DeleteTempFiles();
    m_bSourceMode = FALSE;
    SetSourceButtonText(FALSE);
    const CString page = CsTempFolder::WriteNewFile("html", html.Str());
    CsOpenTrace::Mark("report page written");
    if (page.IsEmpty())
    {
        // What waited for the page hears that the pane is done, as when the page came; the document shows without it.
        ExpectPage(0, true);
        if (GetReaderApp() != nullptr)
        {
            GetReaderApp()->ReportPageNotWritten();
        }
        SetCurrentPath(document);
        RefreshBand();
        return;
    }
    // What waited for the page made waits for its load now (NavigateTo).
    m_strRenderedPage = page;
    m_bRefusal = FALSE;
    m_pSourceButton->Enable(true);
    // Busy until the page has come (the tree and the records show the document already); a browser that failed to
    // start brings no page. Until then the band tells no verdict: the page on the screen is still the previous one.
    if (GetCreateStatus() == 0)
    {
        BeginPreparing(page);
        m_bVerdictHeld = IsPreparingPage();
    }
    // The page on the screen until the new one has come is another document's (a file read anew keeps its own).
    if (GetCurrentPath() != document)
    {
        CoverPage();
    }
    SetNextPageMark(mark);
    CsWebView::ShowFile(page);
    SetCurrentPath(document);
    RefreshBand();
}

void CsISDOCView::ShowRefusal(const CString& heading, const CString& reasons)
{
    DropWork();
    EndPreparing();
    m_sourceOrder = CsSourceOrder();
    if (m_pReader)
    {
        m_pReader->Close();
    }
    DeleteTempFiles();
    m_bSourceMode = FALSE;
    SetSourceButtonText(FALSE);
    m_pSourceButton->Enable(false);
    const CString page = CsTempFolder::WriteNewFile("html", CsRefusalPage::Build(heading, reasons).Str());
    m_bRefusal = TRUE;
    if (page.IsEmpty())
    {
        if (GetReaderApp() != nullptr)
        {
            GetReaderApp()->ReportPageNotWritten();
        }
        CsWebView::NavigateTo(CString());
        return;
    }
    // The pane's current path stays the document it last showed: a refresh reads that again.
    m_strRenderedPage = page;
    CoverPage();
    if (GetCreateStatus() == 0)
    {
        BeginPreparing(page);
    }
    NavigateTo(page);
    Refresh();
}

void CsISDOCView::ShowNoDocument()
{
    DropWork();
    EndPreparing();
    m_preparedPage = CsPageOrder();
    m_sourceOrder = CsSourceOrder();
    if (m_pReader)
    {
        m_pReader->Close();
    }
    m_strSupplementName.Empty();
    m_strRefusal.Empty();
    m_bRefusal = FALSE;
    DeleteTempFiles();
    m_bSourceMode = FALSE;
    SetSourceButtonText(FALSE);
    m_pSourceButton->Enable(false);
    SetCurrentPath(CString());
    CoverPage();
    NavigateTo(CString());
    Refresh();
}

const CsLectorix* CsISDOCView::GetBandReader() const
{
    if (!m_pReader)
    {
        return nullptr;
    }
    const CsLectorix* application = GetHeaderReader();
    return application != nullptr && m_pReader->IsLoaded() && application->IsLoaded() &&
                   application->GetInvoice().Ptr() == m_pReader->GetInvoice().Ptr()
               ? application
               : m_pReader.get();
}

CsLectorix* CsISDOCView::GetOwnBandReader()
{
    return m_pReader && GetBandReader() == m_pReader.get() ? m_pReader.get() : nullptr;
}

BOOL CsISDOCView::IsVerdictShown() const
{
    return !m_bVerdictHeld && CsWebView::IsVerdictShown();
}

void CsISDOCView::CheckOwnDocument()
{
    if (!m_pReader->IsSignatureChecked())
    {
        m_pReader->VerifySignature();
    }
    const CsReaderResult rules = m_pReader->ValidateBusinessRules();
    if (m_strSupplementName.IsEmpty())
    {
        return;
    }
    CsStatusRecords records = CsSignaturePresentation::StatusRecords(m_pReader->GetSignatureVerdict());
    records.Append(rules.GetRecords());
    AddSupplementRecords(records);
}

void CsISDOCView::AddSupplementRecords(const CsStatusRecords& records) const
{
    CsChildFrame* child = GetReaderApp() != nullptr ? GetReaderApp()->GetActiveChildFrame() : nullptr;
    if (child == nullptr || child->GetStatusPane() == nullptr)
    {
        return;
    }
    CsStatusRecords shown;
    shown.Add(CsStatusRecord(CsStatusRecord::Trace,
                             Formatted(ReaderText::SupplementRecords, CsVisibleText::Isolated(m_strSupplementName))));
    shown.Append(records);
    child->GetStatusPane()->SetSupplementRecords(shown);
}

void CsISDOCView::OnToggleSource()
{
    // The button is off while the pane reads its document.
    if (m_pWork && m_pWork->eKind == CsPaneWork::Kind::Document)
    {
        return;
    }
    // A page of the other view still being made is given up: the user has asked for the view before it again.
    DropWork();
    const BOOL toSource = !m_bSourceMode;
    const CString target = toSource ? m_strSourcePage : m_strRenderedPage;
    if (!target.IsEmpty())
    {
        m_bSourceMode = toSource;
        BeginPreparing(target);
        NavigateTo(target);
        SetSourceButtonText(m_bSourceMode);
        return;
    }
    // A page not written before (the source page not asked for yet, a report page the folder did not take) is made
    // on a worker, the one made ahead once the report page had come taken where it is the reader's; the view the user
    // asked for is the pane's from now on, and the pane busy until its page has come.
    if (!m_pReader || !m_pReader->IsLoaded() || CsEndSignals::IsEnding())
    {
        return;
    }
    auto work = std::make_unique<CsPaneWork>();
    work->strDocument = GetCurrentPath();
    if (toSource)
    {
        work->eKind = CsPaneWork::Kind::Source;
        if (m_sourceOrder.page.valid() && m_sourceOrder.strPath == m_pReader->GetDisplayPath() &&
            m_sourceOrder.pBytes == m_pReader->GetDocumentBytes() &&
            m_sourceOrder.pPackage == m_pReader->GetPackageFile())
        {
            work->iId = m_iSourceOrder;
            work->source = std::move(m_sourceOrder);
        }
        else
        {
            work->iId = NewPageMark();
            work->source = m_pReader->PrepareDocumentSourcePage(NoticeOf(work->iId));
        }
        m_sourceOrder = CsSourceOrder();
    }
    else
    {
        work->eKind = CsPaneWork::Kind::Report;
        work->iId = NewPageMark();
        work->page = m_pReader->PrepareDocumentPage(NoticeOf(work->iId));
    }
    m_bSourceMode = toSource;
    SetSourceButtonText(m_bSourceMode);
    m_pWork = std::move(work);
    BeginPreparing(CString(WorkMark));
    m_workTimer.Start(CsReaderApp::WorkLineTickMs);
    ShowWorkStage();
    // A page made ahead may have come already, and one no worker makes (none could be started) is made here.
    ShowToggledPage(*m_pWork);
}

void CsISDOCView::ShowToggledPage(CsPaneWork& work)
{
    const bool toSource = work.eKind == CsPaneWork::Kind::Source;
    const bool ready = toSource ? !work.source.page.valid() ||
                                      work.source.page.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                                : !work.page.page.valid() ||
                                      work.page.page.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (!ready)
    {
        return;
    }
    CString text;
    if (toSource)
    {
        try
        {
            text = work.source.page.valid() ? work.source.page.get() : CString();
        }
        catch (const std::exception&)
        {
            text.Empty();
        }
    }
    else
    {
        text = PageOfReader(work.page, work.strDocument);
    }
    m_pWork.reset();
    m_workTimer.Stop();
    EndPreparing();
    // A page its worker could not make (no thread, no memory for it) is made here, the last way left.
    if (text.IsEmpty())
    {
        text = toSource ? m_pReader->BuildSourcePage() : m_pReader->RenderHtml();
    }
    CString& target = toSource ? m_strSourcePage : m_strRenderedPage;
    target = CsTempFolder::WriteNewFile("html", text.Str());
    if (target.IsEmpty())
    {
        // The view shown stays.
        m_bSourceMode = toSource ? FALSE : TRUE;
        SetSourceButtonText(m_bSourceMode);
        if (GetReaderApp() != nullptr)
        {
            GetReaderApp()->ReportPageNotWritten();
        }
        return;
    }
    BeginPreparing(target);
    NavigateTo(target);
}

void CsISDOCView::OnPageLoaded(const CString& path)
{
    if (path == m_strPreparing)
    {
        EndPreparing();
    }
    if (!m_bSourceMode && m_strSourcePage.IsEmpty() && !m_sourceOrder.page.valid() && m_pReader &&
        m_pReader->IsLoaded() && !m_strRenderedPage.IsEmpty() && path == m_strRenderedPage)
    {
        // Its worker tells its number once it is made, for a click that waits for it.
        m_iSourceOrder = NewPageMark();
        m_sourceOrder = m_pReader->PrepareDocumentSourcePage(NoticeOf(m_iSourceOrder));
    }
}

void CsISDOCView::SetSourceButtonText(BOOL sourceMode)
{
    const CString text = LoadResString(sourceMode ? ReaderText::RenderedButton : ReaderText::SourceButton);
    m_pSourceButton->SetLabel(wxString::FromUTF8(text.GetString()));
    LayoutBrowser();
}

void CsISDOCView::DeleteTempFiles()
{
    if (!m_strRenderedPage.IsEmpty())
    {
        CsTempFolder::DeleteFile(m_strRenderedPage);
        m_strRenderedPage.Empty();
    }
    if (!m_strSourcePage.IsEmpty())
    {
        CsTempFolder::DeleteFile(m_strSourcePage);
        m_strSourcePage.Empty();
    }
}
