// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"

#include <functional>

// The library's private temporary folders (fakturon-… under $TMPDIR or /tmp): each of its operations that needs a
// file of a document (the main document of a package as it is read, say) makes one and removes it when it ends.
class FAKTURON_API CsLibraryTempFolders
{
public:
    // For a process that ends while operations it no longer waits for may still run on other threads (a reading made
    // ahead and given up): removes the folders of all operations now, with what they hold, and lets no operation
    // make another for the rest of the process; an operation still running then fails. Safe to call more than once.
    static void CloseForTheEnd();
    // For tests of the process's end: called on the operation's thread with the path of each new file made in an
    // operation's folder, once the file is there; an empty function stops it. Set while no operation runs.
    static void SetObserver(std::function<void(const char* path)> observer);
};
