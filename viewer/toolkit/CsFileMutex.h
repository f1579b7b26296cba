// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

// A lock between processes held as an exclusive flock on a lock file. The lock is recursive within one object
// (each TryLock needs its Unlock); the last Unlock closes and deletes the lock file. One object is used by one
// thread at a time; separate objects, in this process or another, exclude each other.
class CsFileMutex
{
public:
    explicit CsFileMutex(const CString& path);
    virtual ~CsFileMutex();
    CsFileMutex(const CsFileMutex&) = delete;
    CsFileMutex& operator=(const CsFileMutex&) = delete;

    // TRUE when this object holds the lock afterwards. Creates the lock file when missing.
    BOOL TryLock();
    // Tries every 100 ms until the timeout (in milliseconds) has passed; at least one try.
    BOOL Wait(DWORD timeoutMs);
    void Unlock() { Unlock(FALSE); }
    // Forced: released at once whatever the depth. The lock file is deleted only by the holder: on this
    // platform deleting it under another holder would let a third process lock a new file beside it.
    void Unlock(BOOL force);
    // Whether some object (this one included) holds the lock now. A lock file left behind by a holder that
    // ended without unlocking is deleted.
    BOOL IsLocked() const;
    int GetCount() const { return m_iCount; }

private:
    CString m_strPath;
    int m_iFile = -1;
    int m_iCount = 0;
};
