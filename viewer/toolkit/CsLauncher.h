// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// Opens a file or URL with the desktop's default program. The program's one launcher starts xdg-open with an
// argument vector, never through a shell; tests install their own to see what would be opened.
class ICsLauncher
{
public:
    virtual ~ICsLauncher() = default;
    // TRUE when the opener could be started (not whether the target opened).
    virtual BOOL Open(const CString& target) = 0;
    // Starts the program at an absolute path with no arguments; TRUE when it could be started. Launchers that only
    // open files start nothing.
    virtual BOOL StartProgram(const CString& program)
    {
        (void)program;
        return FALSE;
    }
};

class CsLauncher : public ICsLauncher
{
public:
    BOOL Open(const CString& target) override;
    BOOL StartProgram(const CString& program) override;

    // The launcher in use: the one last installed, else xdg-open. Not owned; null restores xdg-open.
    static ICsLauncher& Get();
    static void Set(ICsLauncher* launcher);

    // The value that programs started from now on get for the variable, whatever this program has set for its own
    // use: an empty value leaves the variable out, null gives them this program's own value again.
    static void SetProgramsVariable(const char* name, const char* value);

    // An absolute http or https URL (scheme compared without regard to case) with a host part, and no control
    // characters; the only targets a link in a message may open.
    static BOOL IsWebUrl(const CString& target);
};
