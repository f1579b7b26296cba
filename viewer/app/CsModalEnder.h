// SPDX-License-Identifier: MIT
#pragma once

#include <wx/eventfilter.h>
#include <wx/modalhook.h>

#include <vector>

class wxDialog;

// Keeps the modal dialogs that are open, so that the program can end them, and the menus that are shown, when it is
// told to end (a signal): a window closed from inside a dialog's or a popup menu's nested loop would delete what
// that loop still uses. Once ending, every modal dialog asked for afterwards answers Cancel at once without being
// shown.
class CsModalEnder : public wxModalDialogHook, public wxEventFilter
{
public:
    ~CsModalEnder() override;

    // Starts watching the dialogs and menus; done once, the ender living as long as the application does.
    void Install();
    // Closes the menus that are shown (a popup menu with its loop, a dropdown of a menu bar with its grab, GTK's
    // own menus too), then ends the open modal dialogs with Cancel (wx's, by EndModal, and GTK's own dialogs run
    // outside wx, by their Cancel response), and refuses new dialogs from now on. TRUE when it closed a menu: a
    // popup menu's loop unwinds only after the call that runs inside it has returned.
    bool EndAll();
    // TRUE while a modal dialog is still open, or a loop of GTK's own still runs.
    bool HasOpen() const;

    // Held around a dialog that GTK runs in a loop of its own, which wx does not know of (the browser engine's print
    // dialog, and the question GTK runs inside it before a file is replaced): the program's end waits until the loop
    // has returned, rather than destroy what the loop's caller still uses.
    class ForeignLoop
    {
    public:
        ForeignLoop();
        ~ForeignLoop();
        ForeignLoop(const ForeignLoop&) = delete;
        ForeignLoop& operator=(const ForeignLoop&) = delete;
    };

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
    // Marks each menu shown in the open trace; passes every event on.
    int FilterEvent(wxEvent& event) override;

private:
    std::vector<wxDialog*> m_lstOpen;
    bool m_bEnding = false;
    bool m_bFiltering = false;
};
