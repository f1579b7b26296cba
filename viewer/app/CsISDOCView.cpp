// SPDX-License-Identifier: MIT
#include "viewer/app/CsISDOCView.h"

#include "isdoc/model/CsIsDocInvoiceBase.h"
#include "viewer/app/CsChildFrame.h"
#include "viewer/app/CsEndSignals.h"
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
} // namespace

CsISDOCView::CsISDOCView(wxWindow* parent) : CsWebView(parent)
{
    CsPageScheme::Register();
    // The band, the records and the status bar speak of a page only once the page itself has said it has come.
    MarkPages();
    m_pSourceButton = new wxButton(this, 1032, wxString::FromUTF8(LoadResString(ReaderText::SourceButton).GetString()));
    m_pSourceButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnToggleSource(); });
}

CsISDOCView::~CsISDOCView()
{
    EndPreparing();
    DeleteTempFiles();
}

void CsISDOCView::BeginPreparing(const CString& page)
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
    if (GetReaderApp() != nullptr)
    {
        GetReaderApp()->ShowWorkLine(ReaderText::PreparingPage, FALSE);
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
    const CString rendered = ShowDocument(document);
    if (rendered.IsEmpty())
    {
        // A file that is no document to show says so here, and why where a reason is known; whatever page was shown
        // before is not this file. A page that could not be written has been told of already.
        if (!m_pReader || !m_pReader->IsLoaded())
        {
            const CString heading =
                m_strSupplementName.IsEmpty()
                    ? Formatted(ReaderText::DocumentNotShown, CsVisibleText::Isolated(document))
                    : Formatted(ReaderText::SupplementNotShown, CsVisibleText::Isolated(m_strSupplementName));
            ShowRefusal(heading, m_strRefusal);
        }
        return;
    }
    m_strRenderedPage = rendered;
    m_bRefusal = FALSE;
    m_pSourceButton->Enable(true);
    // Busy until the page has come (the tree and the records show the document already); a browser that failed to
    // start brings no page. Until then the band tells no verdict: the page on the screen is still the previous one.
    if (GetCreateStatus() == 0)
    {
        BeginPreparing(rendered);
        m_bVerdictHeld = IsPreparingPage();
    }
    // The page on the screen until the new one has come is another document's (a file read anew keeps its own).
    if (GetCurrentPath() != document)
    {
        CoverPage();
    }
    CsWebView::ShowFile(rendered);
    SetCurrentPath(document);
    RefreshBand();
}

void CsISDOCView::ShowRefusal(const CString& heading, const CString& reasons)
{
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

CString CsISDOCView::ShowDocument(const CString& path)
{
    CsPageOrder prepared = std::move(m_preparedPage);
    m_preparedPage = CsPageOrder();
    auto reader = std::make_unique<CsLectorix>(GetReaderApp() != nullptr ? GetReaderApp()->GetSettings() : nullptr);
    // The pane says itself why a file is not shown: its reader shows no box.
    reader->SetQuiet(TRUE);
    // The application's reader has just read this file: its document serves the page as well, rather than a
    // second reading of the same bytes. Any other path is read afresh.
    const CsLectorix* appReader = GetReaderApp() != nullptr ? GetReaderApp()->GetReader() : nullptr;
    const BOOL shared = appReader != nullptr && appReader->IsLoaded() && appReader->GetDisplayPath() == path &&
                        reader->ShareDocument(*appReader);
    // The copy of the package's selected attachment is a document of its own: the band names it.
    const BOOL supplement = !shared && appReader != nullptr && appReader->IsPackage() &&
                            !appReader->GetSupplementTempPath().IsEmpty() && appReader->GetSupplementTempPath() == path;
    const CString name = supplement ? appReader->GetSupplementFileName(appReader->GetSelectedSupplement()) : CString();
    m_strRefusal.Empty();
    if (!shared)
    {
        // Read on a worker (the schema check and the fill of a long invoice take a while) and waited for only until a
        // signal ends the program, which shows no page any more.
        // Its bytes too are read on the worker.
        // None starts once a signal ends the program.
        CsReadOrder reading = CsEndSignals::IsEnding() ? CsReadOrder() : CsLectorix::PrepareReadOfFile(path);
        if (CsEndSignals::IsEnding() || (reading.reading.valid() && !CsEndSignals::AwaitUnlessEnding(reading.reading)))
        {
            CsOpenTrace::Mark("reading given up for the end");
            return CString();
        }
        const CsReaderResult opened =
            reading.reading.valid() ? reader->Accept(reading.reading.get(), reading.Bytes()) : reader->Open(path);
        // Named only once read: a read that throws leaves the pane, and its band, on the document shown before.
        m_strSupplementName = name;
        if (!opened.IsOk())
        {
            m_pReader = std::move(reader);
            // The reason the reader gave, else its records: a file is never refused without a word.
            m_strRefusal = opened.GetReason();
            const CsStatusRecords records = opened.GetRecords();
            for (int i = 0; m_strRefusal.IsEmpty() && i < records.GetCount(); ++i)
            {
                m_strRefusal = records.GetAt(i).GetText();
            }
            if (!m_strSupplementName.IsEmpty())
            {
                AddSupplementRecords(records);
            }
            return CString();
        }
    }
    m_strSupplementName = name;
    m_pReader = std::move(reader);
    if (!shared)
    {
        CheckOwnDocument();
    }
    m_sourceOrder = CsSourceOrder();
    EndPreparing();
    DeleteTempFiles();
    m_bSourceMode = FALSE;
    SetSourceButtonText(FALSE);
    CString html;
    if (shared && prepared.page.valid())
    {
        // A page made ahead is waited for only until a signal ends the program, which shows no page any more.
        if (!CsEndSignals::AwaitUnlessEnding(prepared.page))
        {
            CsOpenTrace::Mark("page given up for the end");
            return CString();
        }
        const CsPreparedPage page = prepared.page.get();
        const auto settings = GetReaderApp() != nullptr ? GetReaderApp()->GetSettings() : nullptr;
        // Made from the very bytes the reader checked, or from the document of the very reading of the package it
        // holds, with the template it selected.
        const CsDocumentBytes madeFrom = page.pBytes ? page.pBytes : prepared.pBytes;
        const bool sameDocument = (madeFrom && madeFrom == m_pReader->GetDocumentBytes()) ||
                                  (page.pPackage && page.pPackage == m_pReader->GetPackageFile());
        if (page.strPath == path && sameDocument && settings && page.strStylesheet == settings->GetReportTemplate())
        {
            html = page.strHtml;
        }
    }
    if (html.IsEmpty())
    {
        html = m_pReader->RenderHtml();
    }
    const CString page = CsTempFolder::WriteNewFile("html", html.Str());
    CsOpenTrace::Mark("report page written");
    if (page.IsEmpty() && GetReaderApp() != nullptr)
    {
        GetReaderApp()->ReportPageNotWritten();
    }
    return page;
}

void CsISDOCView::OnToggleSource()
{
    // A busy state begun here ends on every way out (a page not written, an exception) but the one that leaves a
    // page loading, whose arrival ends it.
    struct PreparingGuard
    {
        CsISDOCView& view;
        bool bArmed = false;
        ~PreparingGuard()
        {
            if (bArmed)
            {
                view.EndPreparing();
            }
        }
    } guard{*this};
    const BOOL toSource = !m_bSourceMode;
    CString& target = toSource ? m_strSourcePage : m_strRenderedPage;
    if (target.IsEmpty())
    {
        // A page not written before (the source page not asked for yet, a report page the folder did not take) is
        // made now.
        if (!m_pReader || !m_pReader->IsLoaded())
        {
            return;
        }
        // Busy already while the page is made (or its worker waited for).
        guard.bArmed = true;
        BeginPreparing(CString("?"));
        const CString text = toSource ? MakeSourcePage() : m_pReader->RenderHtml();
        if (text.IsEmpty() && CsEndSignals::IsEnding())
        {
            return;
        }
        target = CsTempFolder::WriteNewFile("html", text.Str());
        if (target.IsEmpty())
        {
            if (GetReaderApp() != nullptr)
            {
                GetReaderApp()->ReportPageNotWritten();
            }
            return;
        }
    }
    m_bSourceMode = toSource;
    guard.bArmed = true;
    BeginPreparing(target);
    NavigateTo(target);
    SetSourceButtonText(m_bSourceMode);
    guard.bArmed = false;
}

CString CsISDOCView::MakeSourcePage()
{
    CString page;
    if (m_sourceOrder.page.valid() && m_sourceOrder.strPath == m_pReader->GetDisplayPath() &&
        m_sourceOrder.pBytes == m_pReader->GetDocumentBytes() && m_sourceOrder.pPackage == m_pReader->GetPackageFile())
    {
        // Waited for only until a signal ends the program, which shows no page any more.
        if (!CsEndSignals::AwaitUnlessEnding(m_sourceOrder.page))
        {
            m_sourceOrder = CsSourceOrder();
            return CString();
        }
        page = m_sourceOrder.page.get();
    }
    m_sourceOrder = CsSourceOrder();
    return page.IsEmpty() && !CsEndSignals::IsEnding() ? m_pReader->BuildSourcePage() : page;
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
        m_sourceOrder = m_pReader->PrepareDocumentSourcePage();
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
