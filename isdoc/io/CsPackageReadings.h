// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/io/CsPackageFile.h"
#include "platform/CString.h"

#include <memory>
#include <string>
#include <vector>

// The package readings whose attachments were checked and that a document still holds, and the one look-up by
// which every route given a path (the ZIP helper's, the invoice factory's) finds the readings that cover it.
// Readings are held weakly: one lives only as long as the documents checked in it. Every live one is kept, since
// each guards the path it was read from and the file it read.
//
// A path is compared by what it names, never as text: by its resolved location (its folder's real path and its
// own name, so that "dir/../p.isdocx" with "dir" a linked folder is the file beside the folder the link leads to)
// and by the identity (device and inode) of the file it names.
class FAKTURON_API CsPackageReadings
{
public:
    enum Found
    {
        // Readings cover the path: what is handed out by it must be what they checked.
        fdFound = 0,
        // No live reading covers the path: it is read as it is now.
        fdNone,
        // A reading was checked at the path, and the path no longer names the file it read (another file, none, or
        // one the system refuses to look up): nothing is handed out by it.
        fdRefused
    };

    struct Lookup
    {
        Found eFound = fdNone;
        // The covering reading checked last (fdFound), by which the path's bytes are read.
        std::shared_ptr<const CsPackageFile> pReading;
        // Every covering reading, each of whose checked digests the bytes handed out must have.
        std::vector<std::shared_ptr<const CsPackageFile>> lstReadings;
        // Why it was refused: chReplaced, or chUnknown with the system's errno.
        CsPackageFile::Change eChange = CsPackageFile::chNone;
        int iErrno = 0;

        bool Covers(const CsPackageFile* reading) const;
    };

    // The readings that cover path: those checked at the location path resolves to (which must still name the
    // file they read), and those of the very file path names now (a hard link, a symbolic link, another name).
    static Lookup Find(const CString& path);
    // Records the reading among those checked, as the one checked last; nothing for one that did not open.
    static void Add(const std::shared_ptr<const CsPackageFile>& reading);

    // Where path lies: its folder's real path and its own name ("" when the folder cannot be resolved), and the
    // real path of what it names ("" when that cannot be resolved).
    static std::string LocationOf(const CString& path);
    static std::string ResolvedPathOf(const CString& path);
};
