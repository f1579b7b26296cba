// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

class wxDialog;

// The texts the toolkit puts on its message boxes and on the buttons of the file and folder dialogs, in the
// program's language (its own setting, not the system's). The program sets them whenever its language changes; an
// empty text leaves the toolkit's own (the toolkit's stock label, the application's name as caption).
struct CsDialogTexts
{
    // Title bar of the message boxes.
    CString strCaption;
    // Labels of the message boxes' standard buttons by their result id (IDOK ... IDCONTINUE); "&" marks the key.
    CString strButtons[12];
    // The accepting button of the open, save and folder dialogs; their Cancel takes strButtons[IDCANCEL].
    CString strOpen;
    CString strSave;
    CString strChoose;
    // The save dialog's question before a chosen file that exists is replaced, "%s" its path; empty for GTK's own.
    CString strReplace;

    static void Set(const CsDialogTexts& texts);
    static const CsDialogTexts& Get();
    // The label of a standard button, or empty for the toolkit's own.
    static CString ButtonLabel(int id);
    // Relabels the Cancel and accepting buttons of a file or folder dialog made by the toolkit's window system (the
    // rest of such a dialog speaks the system's language). accept is the accepting button's text.
    static void LabelFileDialog(wxDialog& dialog, const CString& accept);
    // Keeps a file or folder dialog of the window system within the screen, whatever names it shows: a document's
    // value may give a folder or file a name of 255 bytes, which GTK shows at its whole width in the dialog's path
    // bar and in its question before a file is replaced. A name on the path bar's buttons that fits is shown whole,
    // a long one is cut in the middle, as is a long title, and the replace question (strReplace) names the file with
    // each long part of its path cut.
    // The names themselves, and the file chosen, stay whole.
    static void FitFileDialog(wxDialog& dialog);
    // The text cut in its middle to at most maxChars characters, "…" in place of what was cut.
    static CString Shortened(const CString& text, int maxChars);
};
