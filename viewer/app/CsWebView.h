// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsReaderViewBase.h"

class CsWebBrowser;
class wxWebViewEvent;

// A pane that shows one of the program's own files (a page it wrote, an attachment copy) in the embedded browser.
// The browser may only show files of the program's private temporary folder: every other navigation is refused.
class CsWebView : public CsReaderViewBase
{
public:
    explicit CsWebView(wxWindow* parent);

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
    CsWebBrowser* GetBrowser() const { return m_pBrowser; }
    // The address the browser was last sent to.
    const CString& GetNavigatedPath() const { return m_strNavigated; }
    // TRUE when the browser may load the address: the program's own pages and blank pages.
    static BOOL IsAllowedAddress(const CString& url);

protected:
    // The browser's rectangle inside the pane.
    virtual wxRect GetBrowserRect() const;
    // Places the browser (and, in subclasses, the pane's own controls).
    virtual void LayoutBrowser();
    void OnSize(wxSizeEvent& event);

private:
    void OnBrowserCreated();
    void OnNavigating(wxWebViewEvent& event);

    CsWebBrowser* m_pBrowser = nullptr;
    CString m_strNavigated;
};
