// SPDX-License-Identifier: MIT
#include "viewer/app/CsStatusPage.h"

#include "viewer/app/ReaderResources.h"

CString CsStatusPage::Build(const CsStatusRecords& records)
{
    CString rows;
    for (int i = 0; i < records.GetCount(); ++i)
    {
        rows += records.GetAt(i).FormatRow();
    }
    // Replace, not Format: a row may hold "%" signs of its own.
    CString page = LoadResString(ReaderText::StatusPage);
    const int at = page.Find("%s");
    if (at < 0)
    {
        return page;
    }
    return page.Left(at) + rows + page.Mid(at + 2);
}
