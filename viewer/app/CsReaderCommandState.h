// SPDX-License-Identifier: MIT
#pragma once

#include "platform/WinTypes.h"

// What the menus, toolbar and accelerators may do now: the enable and check rules of every command, computed from
// a few facts about the main window and the open document. The application fills it for each update and also asks
// it before running a command, because an accelerator can reach a command that the menu shows disabled.
class CsReaderCommandState
{
public:
    // True while the main window exists; without it no update changes a command's state.
    BOOL bMainFrame = FALSE;
    // The kind of the document pane (CsViewKind), -1 when there is none.
    int iPaneKind = -1;
    // The application's reader holds a document.
    BOOL bLoaded = FALSE;
    // The invoice pane says, in place of a document, that the one selected (an attachment) cannot be shown: no
    // document is on the screen.
    BOOL bRefusalShown = FALSE;
    // A package is loaded: the attachment popups' items (open 12000+, save 10000+, save all 11001) work.
    BOOL bPackage = FALSE;
    // 0 Czech, 1 Slovak.
    int iLanguage = 0;

    // FALSE for commands the program does not know and for those that have no handler (the attachment items
    // of a plain document, paste, the standard and detailed views).
    BOOL IsEnabled(int command) const;
    // TRUE for the language item of the current language; FALSE for every other command.
    BOOL IsChecked(int command) const;
    // TRUE when an update event for the command should be answered (FALSE leaves its state as it is).
    BOOL ShouldUpdate(int command) const;
};
