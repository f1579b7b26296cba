// SPDX-License-Identifier: MIT
#include "viewer/app/CsSupplementOpener.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsSupplementFiles.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsLauncher.h"

namespace
{
void Tell(const CString& text)
{
    if (CsReaderApp* app = GetReaderApp())
    {
        app->ShowMessage(text);
    }
    else
    {
        CQvnMsgBox::ShowAppMessageBox(text, MB_OK | MB_ICONWARNING, 0);
    }
}

CString Formatted(UINT id, const CString& value)
{
    CString text;
    text.Format(LoadResString(id).GetString(), value.GetString());
    return text;
}
} // namespace

BOOL CsSupplementOpener::Open(const CString& path, const CString& name)
{
    if (path.IsEmpty())
    {
        return FALSE;
    }
    const CString shown = SupplementLeafName(name).IsEmpty() ? CsFileUtils::GetFileName(path) : SupplementLeafName(name);
    // The decision looks at the name in the document and at the copy's own name: both must pass.
    CsSupplementLaunchPolicy::Decision decision = CsSupplementLaunchPolicy::DecideForFile(path, shown);
    const CsSupplementLaunchPolicy::Decision byCopy = CsSupplementLaunchPolicy::DecideForFile(path, path);
    decision = byCopy > decision ? byCopy : decision;
    if (decision == CsSupplementLaunchPolicy::Refuse)
    {
        Tell(Formatted(ReaderText::SupplementOpenRefused, shown));
        return FALSE;
    }
    if (decision == CsSupplementLaunchPolicy::Confirm &&
        CQvnMsgBox::ShowAppMessageBox(Formatted(ReaderText::SupplementOpenConfirm, shown),
                                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, 0) != IDYES)
    {
        return FALSE;
    }
    if (!CsLauncher::Get().Open(path))
    {
        Tell(Formatted(ReaderText::SupplementOpenFailed, shown));
        return FALSE;
    }
    return TRUE;
}
