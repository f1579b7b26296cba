// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "platform/CString.h"

// Private temporary folders that a later run can tell from a live one's. Each holds an owner record (the file
// "owner", with the process id) that its process keeps locked (flock) while it uses the folder; the lock goes with
// the process, so a folder whose record anyone can lock belongs to a run that ended without removing it (a crash,
// SIGKILL) and can go.
class COMMON_API CsOwnedTempFolder
{
public:
    // Writes the owner record into a new folder and locks it. The record is locked under a name of its own first and
    // renamed into place, so no other run ever sees it unlocked. The descriptor (close-on-exec, so programs started
    // meanwhile do not inherit the lock) is closed by the caller once the folder is gone; -1 when it cannot be made,
    // and the folder is then only removed by its own process.
    static int LockOwnerRecord(const CString& folder);
    // Removes the folders named prefix… under $TMPDIR or /tmp whose owner record nobody holds locked any more. The
    // folder keep, a live run's folder, a folder without an owner record (one whose owner has not locked it yet),
    // another user's folder and anything that is not a real folder are left alone. Returns how many were removed.
    static int RemoveLeftovers(const CString& prefix, const CString& keep = CString());
};
