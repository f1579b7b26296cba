// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "isdoc/io/CsPackageSystemCalls.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// One ZIP archive opened for reading through minizip, with the rules for untrusted packages in one place.
// Opening reads the whole central directory: an archive that is damaged, truncated or not a ZIP at all, or
// that names one entry twice (names compared ignoring case, "\" taken as "/"), does not open, so a lookup
// by name can never verify one copy and extract another. Extraction refuses encrypted entries, symbolic
// links and unknown compression methods, bounds every entry by a caller's limit before anything is
// inflated, never inflates past the declared size, and requires the real size and CRC-32 to match the
// declared ones.
class CsZipReader
{
public:
    struct Entry
    {
        CString strName;
        std::uint64_t nUncompressedSize = 0;
        std::uint32_t nCrc = 0;
        bool bFolder = false;
        bool bEncrypted = false;
        bool bSymlink = false;
        int iMethod = 0;
        std::uint32_t nDosDate = 0;
    };

    explicit CsZipReader(const CString& path);
    // With a password, encrypted entries (traditional ZIP encryption) are read with it; a wrong password shows
    // as a failed read (the stream then fails its CRC-32 or does not inflate).
    CsZipReader(const CString& path, const CString& password);
    // Reading the file through calls instead of the system's own (see CsPackageSystemCalls); the readers made from
    // this one read through them too.
    CsZipReader(const CString& path, const CsPackageSystemCalls& calls);
    // A second reader of the archive that other is reading, sharing its open file (so that it is the same file even
    // when the path now names another), for another thread.
    enum SharedFile
    {
        sfShared
    };
    CsZipReader(const CsZipReader& other, SharedFile);
    // The same with a password for encrypted entries.
    CsZipReader(const CsZipReader& other, SharedFile, const CString& password);
    ~CsZipReader();
    CsZipReader(const CsZipReader&) = delete;
    CsZipReader& operator=(const CsZipReader&) = delete;

    // Why the archive did not open.
    enum OpenError
    {
        oeNone = 0,
        // The file does not begin as a ZIP archive does (a local header or an empty archive's end record).
        oeNotZip,
        // It begins as one, but its central directory is missing, cut short or unreadable.
        oeDamaged,
        // Two entries answer to one name.
        oeDuplicateName,
        // The path names a folder, a FIFO, a socket or a device: it is never read.
        oeNotRegularFile,
        // The file cannot be opened.
        oeUnreadable
    };

    bool IsOpen() const { return m_hZip != nullptr; }
    OpenError GetOpenError() const { return m_eOpenError; }
    int GetCount() const { return static_cast<int>(m_lstEntries.size()); }
    // Null for an index outside the list.
    const Entry* GetEntry(int index) const;
    // "\" in the name counts as "/"; the comparison ignores case. -1 when there is no such entry.
    int FindEntry(const CString& name) const;

    // Why the last ReadEntry, ReadEntryToMemory or ExtractToFile returned false.
    enum Failure
    {
        fNone = 0,
        // The target could not be made, written or put in place: the entry itself may be sound.
        fTarget,
        // The system refused a read of the archive (GetFailureErrno says why): a removed disk, a network share.
        fRead,
        // The entry's bytes or its directory record now differ from what the open read, or the archive was
        // written to since: the file is not the one that was opened.
        fChanged,
        // The entry cannot be read safely (see the class comment), or is over the caller's limit.
        fContent,
        // The caller's tap or accept said no.
        fRefused
    };
    Failure GetFailure() const { return m_eFailure; }
    // Why a reader sharing another's open file did not open (fChanged, or fRead with GetOpenErrno); fNone otherwise.
    Failure GetOpenFailure() const { return m_eOpenFailure; }
    int GetOpenErrno() const { return m_iOpenErrno; }
    // The errno of a failed read (fRead); 0 otherwise.
    int GetFailureErrno() const { return m_iFailureErrno; }

    // True when path names the very file this reader opened (the same device and inode). When the system refused
    // to look the path up for another reason than its naming nothing (EACCES, EIO), error is that errno and the
    // result false; error is 0 otherwise.
    bool IsFileAt(const CString& path, int& error) const;
    // True when info (of stat) describes the very file this reader opened.
    bool IsFile(const struct stat& info) const;

    // True when the entry is a file this reader may inflate: not encrypted (without a password), not a link,
    // stored or deflated. The size limit is the caller's.
    bool IsReadable(int index) const;
    // Streams the entry's bytes to sink in chunks. False (sink may have received part of the bytes) when the
    // entry cannot be read safely: see the class comment; maxSize bounds the declared size.
    bool ReadEntry(int index, std::uint64_t maxSize, const std::function<bool(const BYTE*, std::size_t)>& sink);
    // The whole entry in memory; false when ReadEntry fails.
    bool ReadEntryToMemory(int index, std::uint64_t maxSize, std::vector<BYTE>& bytes);
    // Extracts into a new file beside target and renames it over target only when every check passed, so a
    // failure leaves no partial file and an existing target untouched. Without replace an existing target
    // is kept and the result is false. tap, when given, sees every chunk as it is written (a false answer fails
    // the extraction), and accept, when given, is asked once the file is complete whether it may take the target.
    bool ExtractToFile(int index, const CString& target, BOOL replace, std::uint64_t maxSize,
                       const std::function<bool(const BYTE*, std::size_t)>& tap = {},
                       const std::function<bool()>& accept = {});

    // True when name is one plain file name: not empty, not "." or "..", without "/", "\", NUL or another
    // control character. Only such names become paths in a folder.
    static bool IsSafeLeafName(const CString& name);

private:
    void Open(const CString& path, const CsPackageSystemCalls& calls = {});
    void OpenFile();
    // A minizip handle over the shared file (each handle keeps its own position); null when minizip refuses it.
    // A read error of the handle is recorded in this reader's m_iReadErrno.
    void* OpenHandle();
    bool Fail(Failure failure, int error = 0);
    // ReadEntry without the failure's classification.
    bool ReadEntryChecked(int index, std::uint64_t maxSize, const std::function<bool(const BYTE*, std::size_t)>& sink);
    // An encrypted entry: its raw stream decrypted here (the system's minizip is built without decryption),
    // then inflated, with the same size and CRC-32 checks.
    bool ReadEncryptedEntry(const Entry& entry, const std::function<bool(const BYTE*, std::size_t)>& sink);

    // The archive's descriptor, opened once (CsFileUtils::OpenForReading) and shared by the readers made from it.
    struct File
    {
        File(int descriptor, std::uint64_t size);
        ~File();
        File(const File&) = delete;
        File& operator=(const File&) = delete;
        int fd;
        std::uint64_t nSize;
        // The file's identity, by which a path is told to name it still.
        std::uint64_t nDevice = 0;
        std::uint64_t nInode = 0;
        CsPackageSystemCalls calls;
    };

    struct Position
    {
        std::uint64_t nPosInDir = 0;
        std::uint64_t nFileNumber = 0;
    };

    void* m_hZip = nullptr;
    OpenError m_eOpenError = oeNone;
    Failure m_eFailure = fNone;
    int m_iFailureErrno = 0;
    Failure m_eOpenFailure = fNone;
    int m_iOpenErrno = 0;
    // Written by the handle's read functions when the system refuses a read.
    int m_iReadErrno = 0;
    // The handle's stream over the file (its read-ahead is dropped before each entry is read).
    void* m_pStream = nullptr;
    std::string m_strPassword;
    std::shared_ptr<File> m_pFile;
    std::vector<Entry> m_lstEntries;
    // Where each entry's record lies in the central directory, so that reading entry n does not walk n records.
    std::vector<Position> m_lstPositions;
    // Normalised name to index: a package may list thousands of attachments against thousands of entries.
    std::unordered_map<std::string, int> m_mapIndex;
};
