// SPDX-License-Identifier: MIT
#pragma once

class wxFrame;

// The main window's shortcuts, taken before any window inside it sees the key: the keys of its accelerator table and
// those its menu items show (F1, F5, ...). A key goes to the focused window first otherwise, and the invoice page's
// browser keeps every key it is given, so no shortcut worked while the page had the focus. F6 and Shift+F6 move the
// focus between the window's panes (CsMainFrame::MoveFocusBetweenPanes), Tab and Shift+Tab through the panes and the
// controls inside them (CsMainFrame::MoveFocusByTab).
namespace CsFrameShortcuts
{
// Watches the frame's key presses for as long as the frame lives.
void Attach(wxFrame* frame);
// The command of a key (wx's key code: upper-case letters, WXK_F1, ...; the wxACCEL_* flags held down), or
// wxID_NONE when the key is no shortcut of the frame.
int FindCommand(const wxFrame& frame, int keyCode, int flags);
} // namespace CsFrameShortcuts
