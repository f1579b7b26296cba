// SPDX-License-Identifier: MIT
#include "viewer/app/CsReaderCommandState.h"

#include "viewer/app/ReaderCommandIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using namespace ReaderCommand;

// Checks the rules that enable, refresh and check-mark the reader's commands, without opening a
// window: each test fills a CsReaderCommandState by hand and queries it. The first test runs every
// command in this list against a table of pane and document situations, so a command a row does
// not name is asserted to be disabled. The second covers the state without a main window and the
// language check marks.
const int AllCommands[] = {ImportToAccounting,
                           SaveSupplements,
                           FileOpen,
                           FileClose,
                           Print,
                           Exit,
                           Settings,
                           CertificateInfo,
                           Calculator,
                           ShowSupplement,
                           Cut,
                           Copy,
                           Paste,
                           SelectAll,
                           ClearSelection,
                           Find,
                           StandardView,
                           DetailedView,
                           LanguageCzech,
                           LanguageSlovak,
                           RefreshView,
                           AppAbout,
                           HelpTopics};

// The commands that are always there, whatever the document.
const std::vector<int> Always = {FileOpen,       Exit,        Settings, Calculator, LanguageCzech,
                                 LanguageSlovak, RefreshView, AppAbout, HelpTopics};

// Takes its argument by value, so the caller's list is left alone. The order of the result does
// not matter, because the test only searches it.
std::vector<int> With(std::vector<int> more)
{
    more.insert(more.end(), Always.begin(), Always.end());
    return more;
}
} // namespace

TEST(CsReaderCommandStateTest, EnableRulesFollowThePaneAndTheDocument)
{
    const std::vector<int> browser = {Print, Copy, Cut, SelectAll, ClearSelection, Find};
    struct Case
    {
        const char* name;
        // A plain int, so that -1 can stand for no pane beside the CsViewKind values.
        int paneKind;
        BOOL loaded;
        std::vector<int> enabled;
        // Defaults to FALSE, so only the refused attachment's row has to spell it out.
        BOOL refusal = FALSE;
    };
    // 3 document commands, 9 constant ones and 6 browser ones make 18 of the 23; Paste, both
    // supplement commands and the two views are expected disabled in every row.
    std::vector<int> invoice = With({FileClose, ImportToAccounting, CertificateInfo});
    invoice.insert(invoice.end(), browser.begin(), browser.end());
    // Differs from the invoice list only by the missing CertificateInfo.
    std::vector<int> refusal = With({FileClose, ImportToAccounting});
    refusal.insert(refusal.end(), browser.begin(), browser.end());
    const Case cases[] = {
        {"wallpaper, nothing open", CsViewKind::Wallpaper, FALSE, Always},
        {"invoice shown", CsViewKind::Invoice, TRUE, invoice},
        // An attachment in the document row: the document stays loaded, the browser commands go.
        {"image attachment shown", CsViewKind::Image, TRUE, With({FileClose, ImportToAccounting, CertificateInfo})},
        {"unsupported attachment shown", CsViewKind::Unsupported, TRUE,
         With({FileClose, ImportToAccounting, CertificateInfo})},
        {"web attachment shown", CsViewKind::Web, TRUE, With({FileClose, ImportToAccounting, CertificateInfo})},
        // An attachment that cannot be shown: no document on the screen whose signature the dialog could check.
        {"attachment refused in the invoice pane", CsViewKind::Invoice, TRUE, refusal, TRUE},
        // An invoice pane left over without a document: nothing to print or hand over.
        {"invoice pane, nothing loaded", CsViewKind::Invoice, FALSE, With({FileClose})},
        {"no pane at all", -1, FALSE, Always},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh state for each row, so no flag carries over from the previous one.
        CsReaderCommandState state;
        state.bMainFrame = TRUE;
        state.iPaneKind = c.paneKind;
        state.bLoaded = c.loaded;
        state.bRefusalShown = c.refusal;
        for (int command : AllCommands)
        {
            SCOPED_TRACE(command);
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), command) != c.enabled.end();
            // IsEnabled is compared with FALSE first, so any nonzero result matches a true
            // expectation.
            EXPECT_EQ(expected, state.IsEnabled(command) != FALSE);
            EXPECT_TRUE(state.ShouldUpdate(command));
        }
    }
}

TEST(CsReaderCommandStateTest, WithoutMainWindowBrowserCommandsKeepTheirStateAndLanguageIsChecked)
{
    CsReaderCommandState state;
    state.bMainFrame = FALSE;
    state.iPaneKind = CsViewKind::Invoice;
    state.bLoaded = TRUE;
    // The pane and document would enable these commands under a main frame; here only bMainFrame
    // differs, so it alone must stop the update.
    for (int command : {Print, Copy, Cut, SelectAll, ClearSelection, Find})
    {
        EXPECT_FALSE(state.ShouldUpdate(command));
    }
    EXPECT_TRUE(state.ShouldUpdate(FileOpen));

    // With 0 Czech is checked and Slovak is not; with 1 it is the reverse, so exactly one is
    // marked.
    for (int language : {0, 1})
    {
        state.iLanguage = language;
        EXPECT_EQ(language == 0, state.IsChecked(LanguageCzech) != FALSE);
        EXPECT_EQ(language == 1, state.IsChecked(LanguageSlovak) != FALSE);
        EXPECT_FALSE(state.IsChecked(FileOpen));
    }
}
