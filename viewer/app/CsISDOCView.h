// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsWebView.h"
#include "viewer/app/ReaderResources.h"

#include <wx/timer.h>

#include <memory>

class CsLectorix;
class wxButton;
struct CsPaneWork;

// The invoice pane: the document rendered by the report template into a page of the private temporary folder, and
// a button that switches between that page and a page of the document's XML source.
class CsISDOCView : public CsWebView
{
public:
    explicit CsISDOCView(wxWindow* parent);
    ~CsISDOCView() override;

    int GetViewKind() const override { return 4; }
    void InitPane() override;
    // Shows the document at the path: the application's, whose reading it shares, or another file (the copy of the
    // package's selected attachment), which it reads on workers, each stage told in the status bar, while the window
    // goes on; its report page is made on a worker too, where none was made ahead. Until then the pane is busy and
    // shows nothing of the document before; a file that is no document to show is said in the pane, and why. A later
    // ShowFile, ShowRefusal or ShowNoDocument gives the reading and the page up, as the end does.
    void ShowFile(const CString& path) override;
    // A page being made for the file the application is opening; the next ShowFile of that file takes it when it was
    // made with the template the reader selected, and drops it otherwise.
    void UsePreparedPage(CsPageOrder order) { m_preparedPage = std::move(order); }
    // A worker of the pane's reading or page with this number has news (a stage begun, a result that can be taken); on
    // the window thread. News of work the pane no longer does change nothing.
    void OnWorkNews(int work);

    void OnToggleSource();
    void SetSourceButtonText(BOOL sourceMode);
    void DeleteTempFiles();

    // Shows, in place of a document, a page of the program's that says it cannot be shown (heading) and why
    // (reasons, one a line); without a document the pane has no band and its button does nothing.
    void ShowRefusal(const CString& heading, const CString& reasons);
    // Shows no document while another file is read in place of the one shown: a blank page, no band, the button off;
    // the pages of the document shown and the pages still being made for it go.
    void ShowNoDocument();
    // The pane's reader, or the application's while both hold one document: its verdict is checked and kept there.
    const CsLectorix* GetBandReader() const override;
    // The pane's own reader while the band tells its verdict (a document the application does not hold, an attachment
    // of its package), for a check made again; null while the band tells the application's, or none.
    CsLectorix* GetOwnBandReader();
    // Not while the page of a document just read is on its way: the band would tell its verdict over the previous
    // page.
    BOOL IsVerdictShown() const override;
    CString GetBandSupplementName() const override { return m_strSupplementName; }
    // TRUE while the pane shows a page of ShowRefusal.
    BOOL IsShowingRefusal() const { return m_bRefusal; }
    // Below the verdict, the band says that the document's page could not be shown.
    CString GetValidationText() const override;
    // A reading's records as they stand beside its page: for a page that could not be shown (failure: why), the line
    // that says the file was opened says instead that its page is missing, and why.
    static CsStatusRecords RecordsOfPage(const CsStatusRecords& records, const CString& failure);

    BOOL IsSourceMode() const { return m_bSourceMode; }
    BOOL IsPreparingPage() const { return !m_strPreparing.IsEmpty(); }
    const CString& GetRenderedPage() const { return m_strRenderedPage; }
    const CString& GetSourcePage() const { return m_strSourcePage; }
    wxButton* GetSourceButton() const { return m_pSourceButton; }
    // The page's stops, then the source button.
    std::vector<wxWindow*> GetTabStops() override;

protected:
    wxRect GetBrowserRect() const override;
    void LayoutBrowser() override;
    // The pane's pages (the report and the source page, both written into the private temporary folder) go through
    // the page scheme, which shows the top of a long page before the rest is parsed.
    CString AddressOf(const CString& path) const override;
    // Once the report page has loaded, the source page starts being made on a worker thread, so that a click on
    // the button finds it ready.
    void OnPageLoaded(const CString& path) override;
    void OnPageFailed(const CString& path) override;
    // The band tells the verdict, and the records say that the page is missing, as does the pane.
    void OnPageNotShown(const CString& path, const CString& why) override;
    UINT GetPageFailureHeading() const override { return ReaderText::PageNotShown; }
    UINT GetPageFailureRetry() const override { return ReaderText::PageTryAgain; }

private:
    // From a click on the button until the page it asked for is shown or given up, the pane is busy: a busy cursor
    // and a line in the frame's status bar, as a long page keeps the previous one on the screen for seconds (line 0:
    // the caller says what the pane does). Begun for an empty page, nothing.
    void BeginPreparing(const CString& page, UINT line = ReaderText::PreparingPage);
    void EndPreparing();
    // The pane works for the file from now on, the page before it covered and its band telling no verdict.
    void BeginWork(std::unique_ptr<CsPaneWork> work);
    // The pane's reading and page are given up: their workers stop at their next look.
    void DropWork();
    // The status bar's line of the pane's work: the reading's stage, or that its page is being made, and for how long.
    void ShowWorkStage();
    // The reading of the work taken into a reader of the pane's: the document is checked and its page made, or the
    // file's refusal said in the pane.
    void TakeReading(CsPaneWork& work);
    // The report page made for the work, written into the private folder and sent to the browser with the work's
    // mark; a page that cannot be written is told.
    void ShowReport(CsPaneWork& work, const CString& html);
    // The refusal of the file the work read, with why, in the pane (and, for an attachment, in the records).
    void RefuseDocument(CString document, const CsReaderResult& result);
    // The text of a page made for the document the pane's reader holds, from the very bytes or package reading it
    // checked, with the template the settings select; empty when it is none such or has not come.
    CString PageOfReader(CsPageOrder& order, const CString& document) const;
    // The page of the view the button asked for, once its worker has made it: written into the private folder and
    // sent to the browser; one that cannot be written is told, and the view shown stays.
    void ShowToggledPage(CsPaneWork& work);
    // The own verdict of a document the application does not hold (an attachment of its package): its signature
    // and rules checked by the pane's reader, and an attachment's records added to the status pane below its name.
    void CheckOwnDocument();
    void AddSupplementRecords(const CsStatusRecords& records) const;

    CString m_strRenderedPage;
    CString m_strPreparing; // the page the pane is busy preparing; empty when not busy
    CString m_strSourcePage;
    std::unique_ptr<CsLectorix> m_pReader;
    CsPageOrder m_preparedPage;
    CsSourceOrder m_sourceOrder;
    // The number the source page's worker tells once it has made the page.
    int m_iSourceOrder = 0;
    BOOL m_bSourceMode = FALSE;
    wxButton* m_pSourceButton = nullptr;
    // The attachment the pane shows as a document (its name in the package); empty for the package's own document.
    CString m_strSupplementName;
    // Why the last file the pane read is no document to show: what the page of ShowRefusal says.
    CString m_strRefusal;
    BOOL m_bRefusal = FALSE;
    // Set from a new document's page being sent to the browser until it has come (or was given up).
    BOOL m_bVerdictHeld = FALSE;
    // The reading and the page the pane is making on workers for the file it was asked to show; null when none.
    std::unique_ptr<CsPaneWork> m_pWork;
    // Ticks while the pane works, for its line's seconds.
    wxTimer m_workTimer;
    CString m_strWorkLine;
};
