// SPDX-License-Identifier: MIT
#include "viewer/app/CsSupplementOpener.h"

#include "common/CsFileUtils.h"
#include "viewer/app/CsFailureTexts.h"
#include "viewer/app/CsReaderApp.h"
#include "viewer/app/CsSupplementFiles.h"
#include "viewer/app/CsVisibleText.h"
#include "viewer/app/ReaderResources.h"
#include "viewer/toolkit/CQvnMsgBox.h"
#include "viewer/toolkit/CsLauncher.h"

#include <cerrno>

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

CString Formatted(UINT id, const CString& value, const CString& second = CString())
{
    CString text;
    text.Format(LoadResString(id).GetString(), value.GetString(), second.GetString());
    return text;
}

// xdg-open's exit status when it found no program for the file ("no method available").
constexpr int XdgOpenNoMethod = 3;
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
    // The opener starts the program of the file's type and ends: a failure it found (no program for the type, a
    // program that failed) is told once it has ended.
    const CString isolated = CsVisibleText::Isolated(shown);
    const CString extension = CsFileUtils::GetExtension(shown);
    const auto failed = [isolated, extension](int status)
    {
        CString text;
        if (status == XdgOpenNoMethod)
        {
            text = extension.IsEmpty() ? Formatted(ReaderText::SupplementNoProgram, isolated)
                                       : Formatted(ReaderText::SupplementNoProgramFor, isolated,
                                                   CsVisibleText::Isolated("." + extension));
        }
        else
        {
            text.Format(LoadResString(ReaderText::SupplementProgramFailed).GetString(), isolated.GetString(), status);
        }
        Tell(text);
    };
    errno = 0;
    if (!CsLauncher::Get().OpenWatched(path, failed))
    {
        // Why the opener did not start, where the system said it.
        const int error = errno;
        Tell(error == ENOENT ? Formatted(ReaderText::SupplementNoOpener, isolated)
             : error != 0 ? Formatted(ReaderText::SupplementOpenerFailed, isolated, CsFailureTexts::SystemReason(error))
                          : Formatted(ReaderText::SupplementOpenFailed, isolated));
        return FALSE;
    }
    return TRUE;
}
