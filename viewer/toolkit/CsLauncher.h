// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <functional>

// Opens a file or URL with the desktop's default program. The program's one launcher starts xdg-open with an
// argument vector, never through a shell; tests install their own to see what would be opened.
class ICsLauncher
{
public:
    virtual ~ICsLauncher() = default;
    // TRUE when the opener could be started (not whether the target opened); FALSE with errno telling why it could
    // not (ENOENT: there is no opener), or 0 where nothing tells.
    virtual BOOL Open(const CString& target) = 0;
    // Called with the opener's exit status when it ended with one other than 0: it found no program for the target
    // (xdg-open's 3), or the program it chose failed.
    using Failure = std::function<void(int status)>;
    // Open, and failed is called on the window thread's main loop once the opener has ended unsuccessfully. Launchers
    // that cannot tell how the opening ended never call it.
    virtual BOOL OpenWatched(const CString& target, Failure failed)
    {
        (void)failed;
        return Open(target);
    }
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
    // xdg-open's exit status comes through GLib's child watch of the default main context.
    BOOL OpenWatched(const CString& target, Failure failed) override;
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
