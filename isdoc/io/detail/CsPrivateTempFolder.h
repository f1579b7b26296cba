// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"

#include <functional>

// A folder of the library's own for the temporary files of one operation: made in one step (mkdtemp, mode
// 0700) in the user's temporary folder and removed with everything in it when the object goes, on every
// path out of the operation. Files in it are created exclusively under names nobody could guess first. It holds a
// locked owner record (CsOwnedTempFolder) while it lives, and the first one a process makes removes the folders of
// runs that are gone. The process's live folders are known in one place, so that an end that does not wait for
// the operations removes them (CloseAll).
class CsPrivateTempFolder
{
public:
    CsPrivateTempFolder();
    ~CsPrivateTempFolder();
    CsPrivateTempFolder(const CsPrivateTempFolder&) = delete;
    CsPrivateTempFolder& operator=(const CsPrivateTempFolder&) = delete;

    bool IsValid() const { return !m_strPath.IsEmpty(); }
    // A new empty file in the folder (mkstemps) with the extension; "" on failure, and once the folder is gone.
    CString NewFile(const CString& extension);

    // See CsLibraryTempFolders.
    static void CloseAll();
    static void SetObserver(std::function<void(const char* path)> observer);

private:
    CString m_strPath;
    int m_iOwnerFd = -1;
};
