// SPDX-License-Identifier: MIT
#pragma once

#include "common/CommonExport.h"
#include "common/CsList.h"
#include "platform/CArray.h"
#include "platform/CFile.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>

// File and folder operations of the common library: path algebra, tests, copying, moving and
// deleting, retries, listing, special folders, temporary names, file URLs, type names and media
// types. Paths are POSIX paths in UTF-8 with "/" as separator; a backslash counts as a separator
// too wherever a path is normalised or split, because names from documents may carry it. Nothing
// here raises: failure is an empty text, FALSE or 0.
//
// The operations whose names speak of backslashes keep those names and work with "/".
class COMMON_API CsFileUtils
{
public:
    // Path texts.

    // Backslashes become "/", runs of "/" become one, characters that may not stand in a portable
    // file name ("?<>\"|:*") become "_", and trailing separators go, except from the root "/".
    // An absolute path stays absolute; a network path ("//server/share") keeps its two slashes.
    static CString NormalizePath(const CString& path);
    // The normalised relative part appended to the normalised folder with one "/". An absolute part
    // is dropped (the result is the folder); a network part loses its leading slashes. With confine,
    // "." and ".." in the relative part are resolved, and a part that would climb out of the folder
    // gives an empty result: use it for any part that comes from outside input.
    static CString CombinePath(const CString& folder, const CString& relative, BOOL confine = FALSE);
    // Empty when the folder is empty; otherwise the folder with exactly one trailing "/", then name.
    static CString AppendToFolder(const CString& folder, const CString& name);
    // All trailing separators replaced by one ("" gives "/").
    static CString IncludeTrailingBackslash(const CString& path);
    static CString ExcludeTrailingBackslash(const CString& path);
    static CString JoinNameAndExtension(const CString& name, const CString& extension);
    // The text after the last "." of the last path component; empty when that component has no dot.
    // A dot in a folder name never counts.
    static CString GetExtension(const CString& path);
    static BOOL HasExtension(const CString& path);
    // Compares without regard to letter case.
    static BOOL HasExtension(const CString& path, const CString& extension);
    static CString RemoveExtension(const CString& path);
    static CString RemoveExtensionIf(const CString& path, const CString& extension);
    static CString ChangeExtension(const CString& path, const CString& extension);
    // The text after the last "/" (the whole path when there is none); with backslashes, a "\"
    // separates too.
    static CString GetFileName(const CString& path, BOOL backslashes = FALSE);
    // The text before the last "/"; empty when there is none; "/" for a name directly under the root.
    static CString GetFolderPart(const CString& path, BOOL backslashes = FALSE);
    // The name of the folder that the path denotes or lies in.
    static CString GetLastComponent(const CString& path);
    // The pieces between "/" and "\", empty ones included.
    static CsList<CString> SplitPath(const CString& path);
    static int CountPathComponents(const CString& path);
    // There are no drive letters: always empty.
    static CString GetDrive(const CString& path);
    // The normalised path without its leading "/" when it is absolute.
    static CString StripDriveRoot(const CString& path);
    // True for the root folder "/".
    static BOOL IsDriveRoot(const CString& path);
    static BOOL IsAbsolutePath(const CString& path);
    // Exactly two leading separators.
    static BOOL IsUncPath(const CString& path);
    // Both absolute, and the path lies below the folder, compared component by component after
    // normalising and resolving "." and "..": "/data/Docs2/x" is not in "/data/Docs", and a folder
    // is not inside itself. Case-sensitive, as the file system is.
    static BOOL IsInFolder(const CString& path, const CString& folder);
    // Each of "/?<>\"|:*" replaced by "_": the result is one valid file name.
    static CString MakeValidFileName(const CString& name);
    // Each blank replaced by blankReplacement first.
    static CString MakeValidFileName(const CString& name, const CString& blankReplacement);
    static CString QuotePath(const CString& path);
    // "?" matches one byte and "*" any run of bytes, but a "*" followed by more pattern needs at
    // least one byte of the name left ("a" does not match "a**"); case-sensitive.
    static BOOL MatchWildcard(const CString& name, const CString& pattern);

    // File system.

    // A file or a folder.
    static BOOL FileExists(const CString& path);
    static BOOL FolderExists(const CString& path);
    // Read-only means the owner may not write: no owner write bit.
    static BOOL IsReadOnly(const CString& path);
    static BOOL ClearReadOnly(const CString& path);
    static BOOL IsFolderWritable(const CString& folder);
    static ULONGLONG GetFileSize(const CString& path);
    // Copies content, permissions and modification time. The copy is written beside the target
    // and renamed over it, so a failed copy never leaves a truncated target. Without overwrite it
    // fails when the target exists.
    static BOOL CopyFile(const CString& source, const CString& target, BOOL overwrite);
    // FALSE when the source is not a folder or any entry fails; TRUE for an empty source folder.
    static BOOL CopyFolder(const CString& source, const CString& target);
    // A file is copied over the target; a folder is copied into the target folder, which is created.
    // A missing source gives FALSE and creates nothing.
    static BOOL CopyFileOrFolder(const CString& source, const CString& target);
    // Renames; across file systems a file is copied and its source deleted. Without replace the move
    // fails when the target exists. The moved file keeps its permissions: on this platform it takes
    // nothing from its new folder, so there is no access list to reset.
    static BOOL MoveFile(const CString& source, const CString& target, BOOL replace);
    // A file (not a folder).
    static BOOL DeleteFile(const CString& path);
    // Every file (not folder) whose name in the mask's folder matches the mask's name part
    // ("*.*" matches every name). FALSE at the first failure.
    static BOOL DeleteFiles(const CString& mask, BOOL clearReadOnly);
    // With clearReadOnly, read-only files and folders get their owner write bit back first, so that
    // their contents can go. Failures are ignored.
    static void DeleteFolderTree(const CString& folder, BOOL clearReadOnly);
    static BOOL DeleteFolder(const CString& folder, BOOL clearReadOnly);
    // An empty folder only.
    static BOOL RemoveFolder(const CString& folder);
    // Creates the folder and every missing folder above it. FALSE for a relative or empty path.
    static BOOL CreateFolderTree(const CString& folder);
    // Up to five tries half a second apart (the wait follows the last try too). After the last
    // failure error holds the system's message.
    static BOOL OpenWithRetry(CFile& file, const CString& path, UINT openFlags, CString& error);
    // masks: separated by ";" or ","; no masks, no results.
    static void FindFiles(const CString& folder, CStringArray& target, const CString& masks, BOOL fullPath,
                          BOOL recursive, BOOL includeFolders);
    static CsList<CString> ListFiles(const CString& folder, const CsList<CString>& masks, BOOL recursive);
    // Folders below the folder at every depth; 0 on any error.
    static int CountFolderEntries(const CString& folder);
    // The path itself when free; else "name(n).ext" (or "name(n)" without an extension) with the
    // first free n, counting on from an "(n)" the name already ends with.
    static CString GetUniqueFileName(const CString& path);

    // Folders, temporary names, URLs and types. Special folders are the XDG folders; no result has a
    // trailing "/". A missing folder gives an empty text unless create is set and it could be created.

    // $XDG_DATA_HOME (~/.local/share).
    static CString GetAppDataFolder(BOOL create = FALSE);
    // The first of $XDG_DATA_DIRS (/usr/local/share).
    static CString GetCommonFilesFolder(BOOL create);
    // The XDG desktop folder (~/Desktop).
    static CString GetDesktopFolder(BOOL create = FALSE);
    // The XDG documents folder (~/Documents).
    static CString GetDocumentsFolder(BOOL create = FALSE);
    // "QUORVANE Shared" below the common files folder, with a trailing "/"; empty when it neither
    // exists nor could be created.
    static CString GetSharedDataFolder(BOOL create);
    static CString GetCurrentFolder();
    // The folder, with a trailing "/", of the shared object or program that holds the address; for
    // null the program (/proc/self/exe).
    static CString GetModuleFolder(const void* addressInModule);
    // The folder of the library or program the common library is compiled into: Markora's, or that of a program
    // that links the common archive itself. Another library asks with an address of its own.
    static CString GetModuleFolder();
    // $TMPDIR or /tmp, with a trailing "/".
    static CString GetTempFolder();
    // A new, empty file of a unique name in the temporary folder, created by the call; empty on failure.
    static CString GetTempFileName();
    // A new folder of a unique name beginning with prefix in the temporary folder, made in one step
    // (mkdtemp, mode 0700); on success path holds it with a trailing "/", else path is empty.
    static BOOL CreateTempFolder(CString& path, const CString& prefix);
    // There are no short names: the path itself.
    static CString GetShortPath(const CString& path);
    // Expands "%NAME%" from the environment; unknown names stay as written.
    static CString ExpandEnvironment(const CString& text);
    // The path of a "file:" URL, percent-decoded; empty for anything else.
    static CString PathFromUrl(const CString& url);
    // The "file:" URL of an absolute path, percent-encoded unless unescape is set; empty on failure.
    static CString UrlFromPath(const CString& path, BOOL unescape);
    // The description of the file's type in the system's shared MIME database, in the user's
    // language; empty when none is known.
    static CString GetFileTypeName(const CString& path);
    // The media type of the system's shared MIME database when it knows the extension for certain,
    // else the built-in table's for the lower-cased extension, else "application/octet-stream".
    static CString GetMimeType(const CString& fileName);

    // Whole text files, line reading and file times. Text mode is the platform's own: no line-end translation,
    // so text and binary mode read and write the same bytes.

    // Why a file named by a user's path was not read.
    enum ReadRefusal
    {
        rrNone = 0,
        // Missing, not permitted, or failing to read.
        rrUnreadable = 1,
        // A folder, a FIFO, a socket or a device: only regular files are read.
        rrNotRegularFile = 2
    };
    // Opens a file named by a user's path for reading, as every such file is opened: without blocking, so that a
    // FIFO or a device put where a file was expected cannot hang the open, and kept only when it is a regular file
    // (symbolic links followed), checked before anything is read; the descriptor (close-on-exec) then blocks again
    // as an ordinary file's does, and the caller closes it. -1 with refusal set otherwise; size, when given,
    // receives the file's size.
    static int OpenForReading(const CString& path, ReadRefusal& refusal, std::uint64_t* size = nullptr);
    // The whole file opened by OpenForReading; FALSE with refusal set when it is not read, or when it holds more
    // than maxSize bytes (rrUnreadable; nothing is read then).
    static BOOL ReadWholeFile(const CString& path, std::string& bytes, ReadRefusal& refusal,
                              std::uint64_t maxSize = UINT64_MAX);
    // The file's bytes up to the first NUL byte; empty when the file cannot be opened or is not a regular file.
    static CString ReadTextFile(const CString& path, BOOL binary);
    // Without overwrite, FALSE when anything exists at the path (nothing is written). The text goes to a new
    // file beside the target (CreateReplacementFile, so a replaced file keeps its permissions) that is renamed
    // over it, so a failure never leaves a partial file; FALSE when any
    // step fails, a short write included. Raises std::filesystem::filesystem_error ("exists") when the existence
    // check itself fails for another reason than a missing path.
    static BOOL WriteTextFile(const CString& path, const CString& text, BOOL overwrite, BOOL binary);
    // Creates a new file beside the target for a replacement of it, exclusively, under the target's name
    // followed by "." and six random letters or digits, open for reading and writing. It has the target's
    // permissions when the target exists, else those of any new file (0666 under the process's umask, which is
    // never changed). The descriptor, or -1 with errno set; tempPath receives the file's path.
    static int CreateReplacementFile(const CString& target, CString& tempPath);
    // Appends, creating the file when missing; FALSE on any error.
    static BOOL AppendTextToFile(const CString& path, const CString& text, BOOL binary);
    // Each line without its line feed, in file order; FALSE when the file cannot be opened or is not a regular file.
    static BOOL ForEachLine(const CString& path, const std::function<void(const CString&)>& callback);
    static BOOL ForEachLine(const CString& path, void (*callback)(const CString&));
    // CFile::GetStatus: FALSE for a path that cannot be queried, without raising.
    static BOOL GetFileStatus(const CString& path, CFileStatus& status);
    // Times in UTC. The platform keeps no creation time: it is reported as the last status change.
    static BOOL GetFileTimes(const CString& path, FILETIME* created, FILETIME* accessed, FILETIME* written);
    static BOOL GetLastWriteTime(const CString& path, FILETIME* written);
    // A null or all-zero time leaves that time as it is; the creation time cannot be set and is ignored.
    static BOOL SetFileTimes(const CString& path, const FILETIME* created, const FILETIME* accessed,
                             const FILETIME* written);
    static BOOL SetLastWriteTime(const CString& path, const FILETIME* written);
    // Whether both name the same file or folder; raises std::filesystem::filesystem_error ("equivalent") when
    // either cannot be queried.
    static bool AreEquivalent(const CString& path1, const CString& path2);
};
