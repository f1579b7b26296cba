// SPDX-License-Identifier: MIT
#include "viewer/app/CsStatusView.h"

#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsStatusPage.h"
#include "viewer/app/CsTempFolder.h"

CsStatusView::CsStatusView(wxWindow* parent, BOOL startBrowser) : CsWebView(parent, startBrowser)
{
    if (!startBrowser)
    {
        // Whoever deferred the start may never get to it (its own page never arrives): the records must show.
        m_startTimer.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { StartBrowser(); }, m_startTimer.GetId());
        StartTimer();
    }
}

void CsStatusView::PostponeStart()
{
    if (!IsBrowserStarted() && m_startTimer.IsRunning())
    {
        StartTimer();
    }
}

void CsStatusView::StartTimer()
{
    m_startTimer.StartOnce(LatestStartMs);
}

bool CsStatusView::CsDueTimer::Start(int milliseconds, bool oneShot)
{
    const auto now = std::chrono::steady_clock::now();
    if (!wxTimer::Start(milliseconds, oneShot))
    {
        return false;
    }
    m_due = now + std::chrono::milliseconds(GetInterval());
    return true;
}

CsStatusView::~CsStatusView()
{
    CsTempFolder::DeleteFile(m_strPagePath);
    m_lstRecords.RemoveAll();
}

void CsStatusView::AddMessage(int type, const CString& text, BOOL redraw)
{
    m_lstRecords.Add(CsStatusRecord(type, text));
    if (redraw)
    {
        Refresh();
    }
}

void CsStatusView::SetRecords(const CsStatusRecords& records)
{
    for (int i = 0; i < records.GetCount(); ++i)
    {
        m_lstRecords.Add(records.GetAt(i));
    }
    Refresh();
}

BOOL CsStatusView::ReplaceRecord(const CString& text, const CsStatusRecord& record)
{
    for (int i = 0; i < m_lstRecords.GetCount(); ++i)
    {
        if (m_lstRecords.GetAt(i).GetText() == text)
        {
            m_lstRecords.SetAt(i, record);
            Refresh();
            return TRUE;
        }
    }
    return FALSE;
}

void CsStatusView::SetSupplementRecords(const CsStatusRecords& records)
{
    if (m_nSupplementRecords == 0 && records.GetCount() == 0)
    {
        return;
    }
    if (m_nSupplementRecords > 0)
    {
        m_lstRecords.RemoveAt(0, m_nSupplementRecords);
    }
    // The package's records fill the pane's few lines: below them the attachment's would stand out of view, under
    // the package's verdict, while the attachment is the document on the screen.
    for (int i = 0; i < records.GetCount(); ++i)
    {
        m_lstRecords.InsertAt(i, records.GetAt(i));
    }
    m_nSupplementRecords = records.GetCount();
    Refresh();
}

void CsStatusView::ClearRecords()
{
    m_lstRecords.RemoveAll();
    m_nSupplementRecords = 0;
    ShowFile(CString());
}

void CsStatusView::Refresh()
{
    ShowFile(m_strPagePath);
}

void CsStatusView::ShowFile(const CString& path)
{
    const CString page = RenderHtml();
    CsTempFolder::DeleteFile(m_strPagePath);
    m_strPagePath = page;
    if (page.IsEmpty())
    {
        // Nothing to show: the records stay and the user hears why.
        NavigateTo(CString());
        if (GetReaderApp() != nullptr)
        {
            GetReaderApp()->ReportPageNotWritten();
        }
    }
    else
    {
        NavigateTo(page);
    }
    SetCurrentPath(path);
}

CString CsStatusView::RenderHtml() const
{
    return CsTempFolder::WriteNewFile("html", CsStatusPage::Build(m_lstRecords).Str());
}
