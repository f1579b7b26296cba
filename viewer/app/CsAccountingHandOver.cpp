// SPDX-License-Identifier: MIT
#include "viewer/app/CsAccountingHandOver.h"

#include "viewer/toolkit/CsLauncher.h"
#include "viewer/toolkit/CsProcessInfo.h"
#include "viewer/toolkit/CsUrl.h"

// Turns a document's path into a link and gives it to the launcher. Launch turns an empty path
// away before a link is built, and it does not itself ask whether the accounting program runs.
CString CsAccountingHandOver::ImportUrl(const CString& path)
{
    CString url;
    url.FormatMessage("%1%2", "qvnisdoc:", CsUrl::Encode(path).GetString());
    return url;
}

BOOL CsAccountingHandOver::IsAccountingRunning(const CString& processName)
{
    return !processName.IsEmpty() && CsProcessInfo::FindByName(processName).IsValid();
}

BOOL CsAccountingHandOver::Launch(const CString& path)
{
    if (path.IsEmpty())
    {
        return FALSE;
    }
    return CsLauncher::Get().Open(ImportUrl(path));
}
