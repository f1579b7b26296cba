// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsReaderViewBase.h"
#include "viewer/app/ReaderResources.h"

#include <wx/timer.h>

#include <functional>
#include <vector>

class CsWebBrowser;
class wxStaticText;
class wxWebView;
class wxWebViewEvent;

// A pane that shows one of the program's own files (a page it wrote, an attachment copy) in the embedded browser.
// The browser may only show files of the program's private temporary folder: every other navigation is refused.
class CsWebView : public CsReaderViewBase
{
public:
    // With startBrowser FALSE the browser waits for StartBrowser: its start launches a page process of its own, and a
    // pane not needed at once leaves the processor to one that is. Navigations asked for meanwhile are kept.
    explicit CsWebView(wxWindow* parent, BOOL startBrowser = TRUE);
    ~CsWebView() override;

    int GetViewKind() const override { return 1; }
    void InitPane() override;
    void ShowFile(const CString& path) override;
    void NavigateTo(const CString& path);

    void Copy();
    void Cut();
    void Paste();
    void PrintDocument();
    void Find();
    void SelectAll();
    void ClearSelection();
    int GetCreateStatus() const;
    // Null while the browser has not been started.
    CsWebBrowser* GetBrowser() const { return m_bBrowserStarted ? m_pBrowser : nullptr; }
    // The browser's page, then the controls the browser shows beside it (the find bar's box and buttons while the bar
    // is shown); the pane itself while there is no page, or the pane says that its page could not be shown.
    std::vector<wxWindow*> GetTabStops() override;
    void StartBrowser();
    BOOL IsBrowserStarted() const { return m_bBrowserStarted; }
    // Calls done once, when the browser has loaded its next page after this call, has failed to start or has given a
    // navigation error.
    void CallOnFirstPage(std::function<void()> done);
    // The address the browser was last sent to.
    const CString& GetNavigatedPath() const { return m_strNavigated; }

    // Marked pages: a pane that marks its pages sends each page of its own files with a mark of its own in the page's
    // address (the reading it belongs to, or a new one), and takes a page as loaded only when the page the browser
    // holds, asked once its load has ended, answers with the mark of the page last sent. An earlier page whose load
    // ends later is never taken for it.
    // A mark no page has had before, for the process's readings and pages alike.
    static int NewPageMark();
    // The mark the next page sent is given (0: a new one).
    void SetNextPageMark(int mark) { m_iNextMark = mark; }
    // The mark of the page last sent; 0 for a blank page or a pane that does not mark its pages.
    int GetPageMark() const { return m_iPageMark; }
    // The browser is hidden until the page last sent has loaded: the page it shows now is not the one the pane is
    // about. Only for a pane that marks its pages.
    void CoverPage();
    BOOL IsPageCovered() const { return m_bCovered; }
    // Calls done once the page last sent (or the one the pane is making, ExpectPage) has loaded, with an empty text, or
    // could not be shown, with why (at once and empty without a marked page or a browser); never when another page is
    // sent or expected before.
    void CallWhenPageShown(std::function<void(const CString& failure)> done);
    // Why the page last sent could not be shown (its page process ended again after it was sent anew; for a marked
    // page also its load failed, or it did not begin to come within the limit): the pane says so in its place. Empty
    // while the page is on its way or shown.
    const CString& GetPageFailure() const { return m_strPageFailure; }
    // The text the pane shows in place of a page that could not be shown; empty while there is none.
    CString GetPageFailureText() const;
    // Pages of any pane not shown so far in the process, and the last one's reason.
    static int GetPagesNotShown();
    static CString GetLastPageFailure();
    // For tests: the limit for a page to begin to come, in milliseconds (0: the program's own).
    static void SetPageLimit(int milliseconds);
    // The mark of a page's address; 0 for none.
    static int MarkOfAddress(const CString& url);
    // TRUE when the browser may load the address: the program's own pages and blank pages.
    static BOOL IsAllowedAddress(const CString& url);
    // TRUE from the print dialog's OK until the page has been printed (or printing failed).
    BOOL IsPrinting() const { return m_iPrinting > 0; }
    // For tests: answers the print dialog in its place with the page's print operation (a WebKitPrintOperation);
    // TRUE when it started printing. Null shows the dialog.
    using PrintDialogAnswerer = std::function<BOOL(void* operation)>;
    static void SetPrintDialogAnswerer(PrintDialogAnswerer answerer);

protected:
    // The browser's rectangle inside the pane: the content less the focus frame around it.
    virtual wxRect GetBrowserRect() const;
    wxRect GetFocusFrameRect() const override;
    // Places the browser (and, in subclasses, the pane's own controls).
    virtual void LayoutBrowser();
    void OnBandResized() override { LayoutBrowser(); }
    // The address the browser is sent to for a file: the file itself here.
    virtual CString AddressOf(const CString& path) const { return path; }
    // Called when the browser has loaded a page, with the file of the page (empty for a page that is no file).
    virtual void OnPageLoaded(const CString& path) { (void)path; }
    // Called when the browser gave up a page (a navigation error, or one stopped by the next navigation), with its
    // file as for OnPageLoaded.
    virtual void OnPageFailed(const CString& path) { (void)path; }
    // Called when a marked page could not be shown, with its file and why (GetPageFailure); the pane shows why
    // already.
    virtual void OnPageNotShown(const CString& path, const CString& why)
    {
        (void)path;
        (void)why;
    }
    void OnSize(wxSizeEvent& event);
    // What the pane says of a page that could not be shown (a text's id), above why, and how to try again, below it:
    // an attachment's page here.
    virtual UINT GetPageFailureHeading() const { return ReaderText::SupplementPageNotShown; }
    virtual UINT GetPageFailureRetry() const { return ReaderText::SupplementPageTryAgain; }
    // For panes that mark their pages (see NewPageMark).
    void MarkPages() { m_bMarkPages = TRUE; }
    // The mark given for the next page (SetNextPageMark), or a new one; the next page sent then gets a new one unless
    // it is given again.
    int TakeNextPageMark();
    // The page of the mark is being made, to be sent once made: what waits for the page shown waits for it. 0: none is
    // any longer; with shown, what waited for it is told that it came, as for a page without a mark.
    void ExpectPage(int mark, bool shown = false);

private:
    // How far the page the browser holds has come: its document committed (the page's own from then on), its load
    // ended, or failed.
    enum class PageStep
    {
        Committed,
        Loaded,
        Failed
    };
    // Asks the page the browser holds for its mark; a page whose answer is the mark of the page last sent has reached
    // that step.
    void AskPageMark(PageStep step);
    void MarkedPageEnded(int mark, bool loaded);
    // A covered pane shows the page of the mark last sent once its document is committed: from then on the view
    // draws that document, laid out as it arrives, and nothing of the page before it.
    void MarkedPageCommitted(int mark);
    void UncoverPage();
    void SendToBrowser();
    // The browser's page window, its first child once it is created; null before.
    wxWebView* PageWindow() const;
    // Binds the page window's events, at once when the browser has made it: before any page is loaded in it.
    void BindPageEvents(wxWindow* window);
    void OnBrowserCreated();
    // The page's process ended: the page is sent once more, which starts a new process; a second end is a failure. So
    // in every pane, whether its pages carry a mark or not.
    void OnPageProcessEnded();
    // The limit for the page last sent to begin to come (its document committed). It counts the ticks of a turning
    // event loop, so that a window thread held up for a while does not use it up before WebKit's answer is read.
    void StartPageLimit();
    void StopPageLimit();
    void OnPageLimitTick(wxTimerEvent& event);
    // The page last sent is given up: the pane says why in its place, and what waited for the page learns it.
    void PageNotShown(const CString& why);
    void LayoutPageFailure();
    void OnNavigating(wxWebViewEvent& event);
    // The file of the page an event is about, empty for a page that is no file.
    static CString PathOfPage(const wxWebViewEvent& event);
    void FirstPageReached();
    // The page asked to be printed (window.print()): the print dialog, then the busy line until the printing ends.
    void OnPrintRequested(void* operation);
    void EndPrinting();

    CsWebBrowser* m_pBrowser = nullptr;
    BOOL m_bBrowserStarted = FALSE;
    CString m_strNavigated;
    std::function<void()> m_onFirstPage;
    int m_iPrinting = 0;
    BOOL m_bMarkPages = FALSE;
    int m_iNextMark = 0;
    int m_iPageMark = 0;
    BOOL m_bCovered = FALSE;
    std::function<void(const CString& failure)> m_onPageShown;
    int m_iPageShownMark = 0;
    // The mark of the page being made and not sent yet; 0 for none.
    int m_iExpectedMark = 0;
    // The page uncovered at its commit, which an open find bar searches again once it has loaded.
    int m_iUncoveredMark = 0;
    // Set once the page last sent has been sent again after its process ended.
    BOOL m_bPageResent = FALSE;
    CString m_strPageFailure;
    wxStaticText* m_pPageFailure = nullptr;
    wxTimer m_pageLimit;
    int m_iPageLimitTicks = 0;
};
