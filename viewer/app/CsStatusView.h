// SPDX-License-Identifier: MIT
#pragma once

#include "viewer/app/CsStatusRecord.h"
#include "viewer/app/CsWebView.h"

// The status pane, the lower row of the document window: every record about the open document rendered into a page
// of the private temporary folder. Every redraw writes a complete new page and deletes the previous one.
class CsStatusView : public CsWebView
{
public:
    explicit CsStatusView(wxWindow* parent);
    ~CsStatusView() override;

    int GetViewKind() const override { return 6; }
    BOOL HasHeader() const override { return FALSE; }
    void ShowFile(const CString& path) override;

    virtual void AddMessage(int type, const CString& text, BOOL redraw);
    void SetRecords(const CsStatusRecords& records);
    void ClearRecords();
    void Refresh();
    // Writes a new page of the records; empty when it could not be written.
    CString RenderHtml() const;

    const CsStatusRecords& GetRecords() const { return m_lstRecords; }
    const CString& GetPagePath() const { return m_strPagePath; }

private:
    CString m_strPagePath;
    CsStatusRecords m_lstRecords;
};
