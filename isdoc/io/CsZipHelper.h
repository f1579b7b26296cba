// SPDX-License-Identifier: MIT
#pragma once

#include "common/CsList.h"
#include "isdoc/FakturonExport.h"
#include "platform/CArray.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

// One file to put into a ZIP archive: where its bytes are on disk and the entry name it gets.
struct FAKTURON_API ts_ZipFileDef
{
    CString m_strFilePath;
    CString m_strZipName;
};

// File-level ZIP operations of the document library over minizip and zlib (ZIP application note 6.3).
// Each call opens the archive, does one job and closes it; failures are results (FALSE, -1, "", null),
// nothing is thrown.
//
// Packages come from anyone, so reading follows these rules: an archive that is damaged, truncated, not a
// ZIP, or that holds two entries of one name (ignoring case, "\" as "/") is refused as a whole; encrypted
// entries, symbolic links and unknown compression methods are never extracted; an entry larger than the
// size limit is refused before anything is inflated, is never inflated past its declared size, and must
// match its declared size and CRC-32; an entry name becomes a path only as a single file name inside the
// target folder. Extracted files are written beside their target and renamed over it when complete.
//
// The calls that read a package by its path (the listings, look-ups and counts, Unzip*, DigestZipEntry) read a
// package whose attachments were checked through that checked reading while a document holds it, also when the
// path is a link to it or another name of it (CsPackageReadings::Find). They give nothing (FALSE, -1, "", null,
// 2) while the path no longer names the package some document read from it, unless it names one another document
// read (CsPackageReadings::Find without a reading of its own). The bytes they hand out (a file, memory,
// a digest) must have the digest every reading covering the path pinned of that entry at its load, and an entry one
// of them was to check and never read whole (CsPackageFile::SetUnread) is handed out by none of them: other bytes
// (the file written into since) never are, and an index one of them found is read by another in the same file.
// The bounds on what is read and written are CsPackageLimits': the calls that write every entry write no more than
// its package limit together, every directory record charged its declared size (records may share one stream): a
// package over it is refused before anything is written.
class FAKTURON_API CsZipHelper
{
public:
    // Entry names in archive order ("/" separated, UTF-8); empty when the archive cannot be opened.
    static CsList<CString> ListZipEntries(const CString& path);
    static void ListZipEntriesInto(const CString& path, CArray<CString>& names);
    static int ZipHasEntry(const CString& path, const CString& name);
    // The index of the entry equal to name ignoring case and the composition of characters, "\" counting as "/", or
    // of the one entry the common ZIP readers that write a file of that name write there (CsZipReader::FindEntry);
    // -1 when there is none. Every call by name looks an entry up so.
    static int FindZipEntryIndex(const CString& path, const CString& name);
    // The entry in a file at target; without replace an existing target makes it FALSE.
    static int UnzipEntryByNameToFile(const CString& path, const CString& name, const CString& target, BOOL replace);
    static int UnzipEntryByIndexToFile(const CString& path, int index, const CString& target, BOOL replace);
    // The entry in the folder under its own name, which must be a plain file name (no folders).
    static int UnzipEntryByNameToFolder(const CString& path, const CString& name, const CString& folder, BOOL replace);
    static int UnzipEntryByIndexToFolder(const CString& path, int index, const CString& folder, BOOL replace = FALSE);
    // Every file entry into the folder with replace; TRUE only when all succeeded.
    static int UnzipAllToFolder(const CString& path, const CString& folder);
    // The entry's bytes (bounded by CsPackageLimits::GetMaxDocumentSize); null with length 0 when it is missing, empty
    // or unreadable.
    static std::unique_ptr<BYTE[]> UnzipEntryByNameToMemory(const CString& path, const CString& name, LONG& length);
    static std::unique_ptr<BYTE[]> UnzipEntryByIndexToMemory(const CString& path, int index, LONG& length);
    // Base64 digest of the entry, computed while it is inflated in chunks; size is its length. FALSE when the
    // entry is missing or cannot be read safely, or the algorithm (HashAlgorithm) is unknown.
    static int DigestZipEntry(const CString& path, const CString& name, int algorithm, CString& digest,
                              std::uint64_t& size);
    // Number of entries, or of non-folder entries; -1 when the archive cannot be opened.
    static int CountZipEntries(const CString& path, BOOL includeFolders);
    static CString GetZipEntryNameByIndex(const CString& path, int index);
    // Sum of the declared uncompressed sizes; -1 when the archive cannot be opened.
    static std::int64_t GetZipTotalSize(const CString& path);
    // The largest number of "/" in an entry name without its trailing "/".
    static int GetZipMaxFolderDepth(const CString& path);

    // Writes every file under its entry name ("\" written as "/"). With replace, or when no archive exists,
    // a new archive replaces the target once it is complete; otherwise the files are appended to the
    // existing archive. FALSE when any file failed or an entry name would be repeated; then the target is
    // left as it was.
    static int CreateZipFromFileList(const CArray<ts_ZipFileDef>& files, const CString& archive, BOOL replace = FALSE);
    static int ZipFilesUnderOwnNames(const CArray<CString>& files, const CString& archive, BOOL replace);
    static int ZipFile(const CString& source, const CString& entryName, const CString& archive, BOOL replace);
    static int AppendFileToExistingZip(const CString& archive, const CString& source, const CString& entryName);

    // Encrypted archives (traditional ZIP encryption, which only keeps out the casual reader) and archives in
    // memory, with the same rules. An archive in memory is read from a copy in the library's private
    // temporary folder, removed before the call returns.

    // Every file entry into the folder under its own name (plain file names only, as UnzipAllToFolder),
    // replacing existing files, stopping at the first failure: 0 success, 1 an encrypted entry did not read
    // (wrong password), 2 the archive is damaged or cannot be opened, 3 any other failure.
    static int UnzipAllWithPassword(const CString& path, const CString& folder, const CString& password);
    // A new archive at the path (replacing a file there once complete) with every file encrypted under the
    // password; TRUE when all were added, else the target is left as it was.
    static int CreateZipFromFileListWithPassword(const CArray<ts_ZipFileDef>& files, const CString& archive,
                                                 const CString& password);
    // A one-entry archive in memory ("file.dat" when the entry name is empty); "" for no password.
    static int ZipFileToMemory(const CString& source, const CString& entryName, const CString& password,
                               std::unique_ptr<BYTE[]>& archive, LONG& length);
    static int ZipMemoryToMemory(const BYTE* data, LONG size, const CString& password, std::unique_ptr<BYTE[]>& archive,
                                 LONG& length, const CString& entryName);
    // A one-entry archive file; an existing file there is replaced only with replace.
    static int ZipMemoryToFile(const BYTE* data, LONG size, const CString& entryName, const CString& archive,
                               BOOL replace);
    static CString GetZipEntryNameInMemory(const BYTE* archive, LONG size, const CString& password, int index);
    // The first entry's name, its bytes in bytes (bounded by CsPackageLimits::GetMaxDocumentSize); "" and no bytes for
    // an empty or unreadable archive.
    static CString UnzipFirstEntryFromMemory(const BYTE* archive, LONG size, const CString& password,
                                             CByteArray& bytes);
    static CString UnzipFirstEntryFromMemory(const BYTE* archive, LONG size, const CString& password,
                                             std::unique_ptr<BYTE[]>& bytes, LONG& length);
    static int UnzipEntryFromMemoryToFile(const BYTE* archive, LONG size, const CString& password, int index,
                                          const CString& target, BOOL replace);
    // Called before each file is added with its path and a running count; TRUE cancels.
    using ZipProgress = std::function<BOOL(const CString& path, int count)>;
    // The folder's files and sub-folders, entries named by their path below the folder. Symbolic links are
    // not followed and not stored; the archive itself is skipped when it lies inside the folder. An existing
    // archive is replaced only with replace (once complete). FALSE on any failure or when cancelled.
    static int ZipFolder(const CString& folder, const CString& archive, BOOL replace,
                         const ZipProgress& progress = ZipProgress());

    // CRC-32 of the text's bytes (zlib); byte-swapped to network order unless hostOrder is set.
    static unsigned Crc32OfText(const CString& text, BOOL hostOrder);
};
