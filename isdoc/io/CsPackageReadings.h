// SPDX-License-Identifier: MIT
#pragma once

#include "isdoc/FakturonExport.h"
#include "isdoc/io/CsPackageFile.h"
#include "platform/CString.h"

#include <memory>
#include <mutex>
#include <vector>

// A set of package readings whose attachments were checked and that a document still holds, and the one look-up by
// which a route given a path finds the readings that cover it. Readings are held weakly: one lives only as long as
// the documents checked in it. The readings know nothing of it: the attachment check adds each reading it checks to
// the set the library's routes share (Shared), and a test may hold sets of its own apart from that one.
//
// A path is compared by what it names, never as text: by where it lies (CsPackageFile::LocationOf, so that
// "dir/../p.isdocx" with "dir" a linked folder is the file beside the folder the link leads to) and by the identity
// (device and inode) of the file it names. Its members may be called from any thread.
class FAKTURON_API CsPackageReadings
{
public:
    enum Found
    {
        // Readings cover the path: what is handed out by it must be what they checked.
        fdFound = 0,
        // No live reading covers the path: it is read as it is now.
        fdNone,
        // The path no longer names the file the reading it is judged by read (another file, none, or one the system
        // refuses to look up): nothing is handed out by it.
        fdRefused
    };

    struct Lookup
    {
        Found eFound = fdNone;
        // The reading the path's bytes are read through (fdFound): the one judged by when it covers the path, else
        // the covering reading checked last.
        std::shared_ptr<const CsPackageFile> pReading;
        // Every covering reading.
        std::vector<std::shared_ptr<const CsPackageFile>> lstReadings;
        // Why it was refused: chReplaced, or chUnknown with the system's errno.
        CsPackageFile::Change eChange = CsPackageFile::chNone;
        int iErrno = 0;

        bool Covers(const CsPackageFile* reading) const;
    };

    CsPackageReadings();
    ~CsPackageReadings();
    CsPackageReadings(const CsPackageReadings&) = delete;
    CsPackageReadings& operator=(const CsPackageReadings&) = delete;

    // The set the library's routes share: the ZIP helper's, the package extractor's and the invoice factory's.
    static CsPackageReadings& Shared();

    // The readings that cover path: those checked where path lies (which must still name the file they read), and
    // those of the very file path names now (a hard link, a symbolic link, another name). A document is judged by
    // its own reading (own, the one its attachments were checked in): the path is refused only when own lies there
    // and the path names another file now, whatever another document's reading of an earlier file there says.
    // Without own (a route that has no document) the path is refused when a reading lies there and no live reading
    // covers it.
    Lookup Find(const CString& path, const CsPackageFile* own = nullptr) const;
    // Records the reading, as the one checked last; nothing for one that did not open as an archive.
    void Add(const std::shared_ptr<const CsPackageFile>& reading);

private:
    mutable std::mutex m_mutex;
    // The one checked last at the end.
    std::vector<std::weak_ptr<const CsPackageFile>> m_lstReadings;
};
