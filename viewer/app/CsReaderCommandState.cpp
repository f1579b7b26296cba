// SPDX-License-Identifier: MIT
#include "viewer/app/CsReaderCommandState.h"

#include "viewer/app/ReaderCommandIds.h"

// Works from the stored facts alone, so the answer is only as current as the last time the fields
// were filled. A new command stays disabled until it gets a case here.
BOOL CsReaderCommandState::IsEnabled(int command) const
{
    const BOOL invoiceShown = iPaneKind == CsViewKind::Invoice && bLoaded;
    switch (command)
    {
    case ReaderCommand::FileOpen:
    case ReaderCommand::Exit:
    case ReaderCommand::Settings:
    case ReaderCommand::Calculator:
    case ReaderCommand::LanguageCzech:
    case ReaderCommand::LanguageSlovak:
    case ReaderCommand::RefreshView:
    case ReaderCommand::HelpTopics:
    case ReaderCommand::AppAbout:
        return TRUE;
    case ReaderCommand::FileClose:
        // The test for 0 or more is needed because -1, no pane at all, also differs from the
        // wallpaper kind.
        return iPaneKind >= 0 && iPaneKind != CsViewKind::Wallpaper;
    case ReaderCommand::ImportToAccounting:
        return bLoaded;
    case ReaderCommand::CertificateInfo:
        // It speaks of the document on the screen: with none there, it has nothing to check.
        return bLoaded && !bRefusalShown;
    case ReaderCommand::Print:
    case ReaderCommand::Copy:
    case ReaderCommand::Cut:
    case ReaderCommand::SelectAll:
    case ReaderCommand::ClearSelection:
    case ReaderCommand::Find:
        return bMainFrame && invoiceShown;
    default:
        // One range spans save, save all and open: with bases 10000 and 12000, 11001 falls inside.
        // Ids in the gaps between them pass too.
        if (command >= ReaderCommand::SaveSupplementBase &&
            command < ReaderCommand::OpenSupplementBase + ReaderCommand::MaxSupplementItems)
        {
            return bPackage;
        }
        return FALSE;
    }
}

BOOL CsReaderCommandState::IsChecked(int command) const
{
    // An iLanguage other than 0 or 1 leaves both items unchecked.
    return (command == ReaderCommand::LanguageCzech && iLanguage == 0) ||
           (command == ReaderCommand::LanguageSlovak && iLanguage == 1);
}

BOOL CsReaderCommandState::ShouldUpdate(int command) const
{
    switch (command)
    {
    case ReaderCommand::Print:
    case ReaderCommand::Copy:
    case ReaderCommand::Cut:
    case ReaderCommand::SelectAll:
    case ReaderCommand::ClearSelection:
    case ReaderCommand::Find:
        // Without the main window these six keep their last state instead of being disabled; other
        // commands are still updated.
        return bMainFrame;
    default:
        return TRUE;
    }
}
