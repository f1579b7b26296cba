// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// The hand-over of an invoice to the accounting system TARVEX: a "qvnisdoc:" link with the document's path, which
// the desktop passes to the program registered for that scheme. There is no other channel to the accounting
// system. The link is started by argument vector through the program's launcher, never through a shell.
class CsAccountingHandOver
{
public:
    CsAccountingHandOver() = delete;

    // "qvnisdoc:" followed by the path percent-encoded byte by byte (UTF-8), so that blanks, colons, slashes,
    // backslashes and letters outside ASCII never reach the opener as they are.
    static CString ImportUrl(const CString& path);
    // TRUE when a process whose executable is named processName (compared without case) runs now.
    static BOOL IsAccountingRunning(const CString& processName);
    // Starts the link of the path through the launcher; FALSE when the path is empty or the opener did not start.
    static BOOL Launch(const CString& path);
};
