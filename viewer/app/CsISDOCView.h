// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsLectorix.h"
#include "viewer/app/CsWebView.h"

#include <memory>

class CsLectorix;
class wxButton;

// The invoice pane: the document rendered by the report template into a page of the private temporary folder, and
// a button that switches between that page and a page of the document's XML source.
class CsISDOCView : public CsWebView
{
public:
    explicit CsISDOCView(wxWindow* parent);
    ~CsISDOCView() override;

    int GetViewKind() const override { return 4; }
    void InitPane() override;
    // Renders the document at the path and shows it; on failure the previous page stays.
    void ShowFile(const CString& path) override;
    // The new page's path, or empty when the document could not be read or the page not written.
    CString ShowDocument(const CString& path);
    // A page being made for the file the application is opening; the next ShowDocument of that file takes it when it
    // was made with the template the reader selected, and drops it otherwise.
    void UsePreparedPage(CsPageOrder order) { m_preparedPage = std::move(order); }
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

private:
    // From a click on the button until the page it asked for is shown or given up, the pane is busy: a busy cursor
    // and a line in the frame's status bar, as a long page keeps the previous one on the screen for seconds. Begun
    // for an empty page, nothing.
    void BeginPreparing(const CString& page);
    void EndPreparing();
    // The source page's text: the one made ahead on a worker for the reader's bytes, else made now.
    CString MakeSourcePage();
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
    BOOL m_bSourceMode = FALSE;
    wxButton* m_pSourceButton = nullptr;
    // The attachment the pane shows as a document (its name in the package); empty for the package's own document.
    CString m_strSupplementName;
    // Why the last ShowDocument read no document: what the page of ShowRefusal says.
    CString m_strRefusal;
    BOOL m_bRefusal = FALSE;
    // Set from a new document's page being sent to the browser until it has come (or was given up).
    BOOL m_bVerdictHeld = FALSE;
};
