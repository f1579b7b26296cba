// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsStatusRecord.h"
#include "viewer/app/CsWebView.h"

#include <wx/timer.h>

#include <chrono>

// The status pane, the lower row of the document window: every record about the open document rendered into a page
// of the private temporary folder. Every redraw writes a complete new page and deletes the previous one.
class CsStatusView : public CsWebView
{
public:
    // With startBrowser FALSE the browser starts when StartBrowser is called, and after a few seconds at the latest.
    explicit CsStatusView(wxWindow* parent, BOOL startBrowser = TRUE);
    ~CsStatusView() override;

    // Counts the few seconds of the latest start again from now, for a start just put behind another page. Does
    // nothing once the browser has started.
    void PostponeStart();
    // When the browser starts by itself unless it is started before, as the start timer was last set; says nothing
    // once it has started or when it was started with the view.
    std::chrono::steady_clock::time_point GetLatestStart() const { return m_startTimer.GetDue(); }

    int GetViewKind() const override { return 6; }
    BOOL HasHeader() const override { return FALSE; }
    void ShowFile(const CString& path) override;

    virtual void AddMessage(int type, const CString& text, BOOL redraw);
    void SetRecords(const CsStatusRecords& records);
    // Puts the record in place of the first record of the text; FALSE, and nothing changed, when there is none.
    BOOL ReplaceRecord(const CString& text, const CsStatusRecord& record);
    // The records of the attachment the document pane shows, at the top of the page, above the document's own, so
    // that the page shown with it begins with them: they replace the block of the attachment shown before, and an
    // empty list removes it, so that the pane never keeps the records of a document no longer shown.
    void SetSupplementRecords(const CsStatusRecords& records);
    void ClearRecords();
    // Writes the page anew from the records. wxWindow's repaint of the same name stays reachable through a
    // wxWindow; it is hidden here on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    void Refresh();
#pragma GCC diagnostic pop
    // Writes a new page of the records; empty when it could not be written.
    CString RenderHtml() const;

    const CsStatusRecords& GetRecords() const { return m_lstRecords; }
    const CString& GetPagePath() const { return m_strPagePath; }

protected:
    UINT GetPageFailureHeading() const override
    {
        return ReaderText::RecordsPageNotShown;
    }
    UINT GetPageFailureRetry() const override
    {
        return ReaderText::PageTryAgain;
    }

private:
    static constexpr int LatestStartMs = 2000;

    // A timer that knows when it is due: every start sets the time, so that it cannot tell of a start that was not
    // made.
    class CsDueTimer : public wxTimer
    {
    public:
        bool Start(int milliseconds = -1, bool oneShot = wxTIMER_CONTINUOUS) override;
        std::chrono::steady_clock::time_point GetDue() const { return m_due; }

    private:
        std::chrono::steady_clock::time_point m_due;
    };

    void StartTimer();

    CsDueTimer m_startTimer;
    CString m_strPagePath;
    CsStatusRecords m_lstRecords;
    // How long the shown attachment's block at the start of the records is (0: none).
    int m_nSupplementRecords = 0;
};
