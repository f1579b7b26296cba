// SPDX-License-Identifier: MIT
#include "viewer/app/CsRefusalPage.h"

#include "viewer/app/CsStatusRecord.h"

// Builds a complete HTML page from a heading and newline-separated reasons, escaping both before
// they enter the markup.
CString CsRefusalPage::Build(const CString& heading, const CString& reasons)
{
    CString page("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                 "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                 "style-src 'unsafe-inline'\"><style>body { font-family: sans-serif; font-size: 10pt; margin: 12px; } "
                 "h3 { color: #a00000; }</style></head><body>");
    page += "<h3>" + HtmlEscape(heading) + "</h3>";
    // Each turn takes one line. "a\n\nb" starts at 0, 2 and 3, skipping the empty one; the last
    // line moves start to length + 1, which ends the loop.
    for (int start = 0; start <= reasons.GetLength();)
    {
        int end = reasons.Find('\n', start);
        if (end < 0)
        {
            end = reasons.GetLength();
        }
        const CString line = reasons.Mid(start, end - start);
        if (!line.IsEmpty())
        {
            page += "<p>" + HtmlEscape(line) + "</p>";
        }
        start = end + 1;
    }
    return page + "</body></html>";
}
