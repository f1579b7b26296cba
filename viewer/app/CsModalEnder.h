// SPDX-License-Identifier: MIT
#pragma once

#include <wx/modalhook.h>

#include <vector>

class wxDialog;

// Keeps the modal dialogs that are open, so that the program can end them when it is told to end (a signal): a
// window closed from inside a dialog's nested loop would delete what that loop still uses. Once ending, every modal
// dialog asked for afterwards answers Cancel at once without being shown.
class CsModalEnder : public wxModalDialogHook
{
public:
    // Ends the open modal dialogs with Cancel (wx's, by EndModal, and GTK's own dialogs run outside wx, by their
    // Cancel response) and refuses new ones from now on.
    void EndAll();
    // TRUE while a modal dialog is still open.
    bool HasOpen() const { return !m_lstOpen.empty(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::vector<wxDialog*> m_lstOpen;
    bool m_bEnding = false;
};
