// SPDX-License-Identifier: MIT
#include "common/CsFileUtils.h"

#include "common/CsText.h"
#include "common/MimeTypeTable.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The backslash is missing from this set, so a name keeps it. The slash and the colon are in it,
// so a whole path must be split into components before it is cleaned, as NormalizePath does.
const char kInvalidNameChars[] = "/?<>\"|:*";
const char kProbeFileName[] = "__test__.tst";
const char kSharedFolderName[] = "QUORVANE Shared";

std::string Str(const CString& text)
{
    return text.Str();
}

CString Text(const std::string& text)
{
    return CString(text);
}

bool IsSeparator(char c)
{
    // Both separator styles count here, whereas Components and SplitMask look for "/" alone and
    // need text whose backslashes are already converted.
    return c == '/' || c == '\\';
}

// Splits at "/" only (after backslashes were turned into "/"), dropping empty pieces.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // The bound is inclusive and still ends: when no slash is left, end becomes the size and start
    // moves one past it. For "/a//b" the empty pieces before "a" and between the slashes are
    // skipped, which gives "a" and "b".
    while (start <= path.size())
    {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos)
        {
            end = path.size();
        }
        if (end > start)
        {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// Resolves "." and ".." lexically; false when ".." climbs above the start.
bool ResolveDots(const std::vector<std::string>& parts, std::vector<std::string>& resolved)
{
    resolved.clear();
    for (const std::string& part : parts)
    {
        if (part == ".")
        {
            continue;
        }
        if (part == "..")
        {
            // "a/../b" resolves to "b", while "a/../../b" empties the list at the first ".." and
            // fails at the second. The file system is not consulted, so symbolic links play no
            // part in the result.
            if (resolved.empty())
            {
                return false;
            }
            resolved.pop_back();
            continue;
        }
        resolved.push_back(part);
    }
    return true;
}

// Where the extension's dot stands in the last component, or npos.
std::string::size_type ExtensionDot(const std::string& path)
{
    std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos)
    {
        return dot;
    }
    std::string::size_type separator = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder name: "/v1.2/readme" has no extension. A
    // leading dot does count, so ".profile" has the extension "profile".
    if (separator != std::string::npos && separator > dot)
    {
        return std::string::npos;
    }
    return dot;
}

// Follows symbolic links, so a link whose target is gone counts as absent. Callers that must see
// the link itself use lstat instead.
bool StatPath(const std::string& path, struct stat& st)
{
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Makes the folder of a "*" style mask and its name pattern; "*.*" stands for every name, as the
// masks written for the original platform mean it.
void SplitMask(const std::string& mask, std::string& folder, std::string& pattern)
{
    std::string::size_type slash = mask.rfind('/');
    folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : mask.substr(0, slash));
    pattern = slash == std::string::npos ? mask : mask.substr(slash + 1);
}

bool MatchMask(const std::string& name, const std::string& pattern)
{
    // Taken literally, "*.*" would demand a dot and miss a name such as "README", so it is handled
    // before the plain wildcard match.
    if (pattern == "*.*" || pattern == "*")
    {
        return true;
    }
    return CsFileUtils::MatchWildcard(Text(name), Text(pattern)) != FALSE;
}

// The entries of a folder without "." and "..", in the order the system gives them; empty on error.
std::vector<fs::directory_entry> Entries(const std::string& folder)
{
    // The entries are collected before the caller sees any of them, so the caller may delete or
    // create files in the folder while it walks the list.
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
    {
        return entries;
    }
    for (; it != fs::directory_iterator(); it.increment(error))
    {
        if (error)
        {
            break;
        }
        entries.push_back(*it);
    }
    return entries;
}

// A link to a folder is not a real folder here. The recursive walks rely on this to stay inside
// their tree and not to run in circles through links.
bool IsRealFolder(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_directory(error) && !entry.is_symlink(error);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    // The root already ends in "/", so joining "/" and "a" gives "/a" and not "//a". An empty
    // folder yields the bare name, which is then relative to the current folder.
    if (folder.empty() || folder.back() == '/')
    {
        return folder + name;
    }
    return folder + "/" + name;
}

// Writes all bytes of one descriptor to another.
bool CopyBytes(int in, int out)
{
    char buffer[65536];
    for (;;)
    {
        ssize_t n = ::read(in, buffer, sizeof(buffer));
        if (n == 0)
        {
            return true;
        }
        if (n < 0)
        {
            // A signal can interrupt a read before any data arrives; that is no error and the read
            // is repeated.
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        ssize_t done = 0;
        // write may accept fewer bytes than asked, so the rest is sent from where it stopped until
        // the whole block is out.
        while (done < n)
        {
            ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0)
            {
                if (errno == EINTR)
                {
                    continue;
                }
                return false;
            }
            done += w;
        }
    }
}

// Renames without replacing an existing target. Some file systems cannot refuse a replace in one
// step; there a test just before the rename has to do.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    // The system call tests and renames in one step, so a target that appears at the last moment
    // is still kept.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    {
        return true;
    }
    // These two codes mean that the flag or the call itself is not supported. Any other code, such
    // as EEXIST or EXDEV, is a real answer and stays in errno, because MoveFile decides by it.
    if (errno != EINVAL && errno != ENOSYS)
    {
        return false;
    }
    struct stat st;
    // lstat also finds a link whose target is missing, which a rename would otherwise replace.
    if (::lstat(to.c_str(), &st) == 0)
    {
        // Gives callers the same code that the one-step rename reports for an existing target.
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Returns the folder without a trailing separator, or an empty string when it is missing and may
// not be or cannot be created. Null and empty input also give an empty string.
CString FolderResult(const char* folder, BOOL create)
{
    if (folder == nullptr || *folder == '\0')
    {
        return CString();
    }
    CString result = CsFileUtils::ExcludeTrailingBackslash(CString(folder));
    // Stripping the separators from "/" leaves nothing, so the root is put back.
    if (result.IsEmpty())
    {
        result = "/";
    }
    if (!CsFileUtils::FolderExists(result) && (!create || !CsFileUtils::CreateFolderTree(result)))
    {
        return CString();
    }
    return result;
}

CString SpecialFolder(GUserDirectory directory, const char* fallbackName, BOOL create)
{
    // GLib returns null when the user has no such folder configured; then a fixed name below the
    // home folder is used. A configured folder that does not exist does not lead to this fallback.
    const char* folder = g_get_user_special_dir(directory);
    if (folder != nullptr)
    {
        return FolderResult(folder, create);
    }
    std::string fallback = JoinPath(g_get_home_dir(), fallbackName);
    return FolderResult(fallback.c_str(), create);
}

// Strings allocated by GLib have to be released with g_free, so the smart pointer needs its own
// deleter instead of delete.
struct GFreeDeleter
{
    void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

// The content type the shared MIME database guesses from a name; empty when it is not sure.
std::string GuessContentType(const std::string& name)
{
    gboolean uncertain = FALSE;
    // No file content is passed, so the guess rests on the name alone and the file need not exist.
    GCharPtr type(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
    if (!type || uncertain)
    {
        return std::string();
    }
    return type.get();
}

// Serves by its address alone: GetModuleFolder looks up which loaded module contains it.
void ModuleAnchor() {}
} // namespace

// Converts backslashes, drops empty components and replaces invalid characters in each remaining
// one. "//srv\a//b:" becomes "//srv/a/b_", and "/a/b/" loses its last slash. "." and ".." are
// kept; callers that need them resolved use ResolveDots.
CString CsFileUtils::NormalizePath(const CString& path)
{
    std::string text = Str(path);
    for (char& c : text)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    // Exactly two leading slashes mark a network path; with three or more the path is treated as
    // an ordinary absolute one. The flags are taken before splitting because Components drops the
    // leading slashes.
    const bool network = text.size() >= 2 && text[0] == '/' && text[1] == '/' && (text.size() == 2 || text[2] != '/');
    const bool absolute = !text.empty() && text[0] == '/';
    std::string result;
    for (const std::string& part : Components(text))
    {
        if (!result.empty())
        {
            result += '/';
        }
        // Cleaning works on single components, since "/" is itself an invalid character and would
        // turn into "_" in a whole path.
        result += Str(MakeValidFileName(Text(part)));
    }
    // "//" alone has no components, so it falls through to the next case and becomes "/".
    if (network && !result.empty())
    {
        return Text("//" + result);
    }
    if (absolute)
    {
        return Text("/" + result);
    }
    return Text(result);
}

// Both parts are normalised before joining. With confine set, "." and ".." in the relative part
// are resolved by text, and an empty string comes back when they climb above the folder: "a/../b"
// adds "b", "../b" fails. Without it they stay in the result.
CString CsFileUtils::CombinePath(const CString& folder, const CString& relative, BOOL confine)
{
    CString base = NormalizePath(folder);
    std::string part = Str(NormalizePath(relative));
    if (IsUncPath(Text(part)))
    {
        // A network path loses its leading slashes and is joined as a relative one: "//srv/x"
        // becomes "srv/x".
        part.erase(0, part.find_first_not_of('/'));
    }
    if (!part.empty() && part[0] == '/')
    {
        part.clear();
    }
    if (confine)
    {
        std::vector<std::string> resolved;
        if (!ResolveDots(Components(part), resolved))
        {
            return CString();
        }
        part.clear();
        for (const std::string& piece : resolved)
        {
            part += (part.empty() ? "" : "/") + piece;
        }
    }
    // With one side empty there is nothing to separate, and an added slash would turn a relative
    // part into an absolute path.
    if (base.IsEmpty() || part.empty())
    {
        return base + Text(part);
    }
    std::string result = Str(base);
    // After normalising, a base that still ends in "/" is the root itself.
    if (result.back() != '/')
    {
        result += '/';
    }
    return Text(result + part);
}

// The name is appended as given, without cleaning or resolving. An empty folder gives an empty
// result; otherwise the added separator would place the name in the root.
CString CsFileUtils::AppendToFolder(const CString& folder, const CString& name)
{
    if (folder.IsEmpty())
    {
        return CString();
    }
    CString result;
    result.Format("%s%s", IncludeTrailingBackslash(folder).GetString(), name.GetString());
    return result;
}

CString CsFileUtils::IncludeTrailingBackslash(const CString& path)
{
    // Stripping first leaves exactly one separator at the end, whatever was there: "a//" and "a\"
    // both become "a/". An empty path becomes "/".
    return ExcludeTrailingBackslash(path) + "/";
}

CString CsFileUtils::ExcludeTrailingBackslash(const CString& path)
{
    std::string text = Str(path);
    // All trailing separators go, so "/" becomes an empty string; callers for which the root
    // matters have to handle that.
    while (!text.empty() && IsSeparator(text.back()))
    {
        text.pop_back();
    }
    return Text(text);
}

CString CsFileUtils::JoinNameAndExtension(const CString& name, const CString& extension)
{
    CString result;
    result.Format("%s.%s", name.GetString(), extension.GetString());
    return result;
}

CString CsFileUtils::GetExtension(const CString& path)
{
    std::string text = Str(path);
    std::string::size_type dot = ExtensionDot(text);
    // A path without a dot and one that ends in a dot both give an empty string. GetUniqueFileName
    // therefore asks ExtensionDot to tell them apart.
    return dot == std::string::npos ? CString() : Text(text.substr(dot + 1));
}

BOOL CsFileUtils::HasExtension(const CString& path)
{
    return !GetExtension(path).IsEmpty();
}

BOOL CsFileUtils::HasExtension(const CString& path, const CString& extension)
{
    // Upper and lower case are equal here, and the extension is expected without its dot. An empty
    // extension matches a path that has none.
    return GetExtension(path).CompareNoCase(extension) == 0;
}

CString CsFileUtils::RemoveExtension(const CString& path)
{
    std::string text = Str(path);
    std::string::size_type dot = ExtensionDot(text);
    return dot == std::string::npos ? path : Text(text.substr(0, dot));
}

CString CsFileUtils::RemoveExtensionIf(const CString& path, const CString& extension)
{
    return HasExtension(path, extension) ? RemoveExtension(path) : path;
}

CString CsFileUtils::ChangeExtension(const CString& path, const CString& extension)
{
    // The new extension comes without its dot: "a.txt" with "bak" gives "a.bak", and a path
    // without an extension simply gains one.
    return RemoveExtension(path) + "." + extension;
}

CString CsFileUtils::GetFileName(const CString& path, BOOL backslashes)
{
    std::string text = Str(path);
    // A backslash is a legal character in a Linux file name, so the caller chooses whether it
    // separates.
    std::string::size_type separator = backslashes ? text.find_last_of("/\\") : text.rfind('/');
    return separator == std::string::npos ? path : Text(text.substr(separator + 1));
}

CString CsFileUtils::GetFolderPart(const CString& path, BOOL backslashes)
{
    std::string text = Str(path);
    std::string::size_type separator = backslashes ? text.find_last_of("/\\") : text.rfind('/');
    if (separator == std::string::npos)
    {
        return CString();
    }
    // For "/file" the separator itself is the folder; cutting before it would lose the root.
    if (separator == 0)
    {
        return Text(text.substr(0, 1));
    }
    return Text(text.substr(0, separator));
}

// Gives the name of a folder, not of a file. An existing folder yields its own name, and an
// existing file the name of the folder that holds it. For a path that does not exist, the spelling
// has to decide between the two.
CString CsFileUtils::GetLastComponent(const CString& path)
{
    std::string text = Str(path);
    struct stat st;
    if (StatPath(text, st))
    {
        std::error_code error;
        // Resolving first gives a useful name for paths such as "." or "a/..", whose text does not
        // contain it.
        fs::path resolved = fs::weakly_canonical(fs::path(text), error);
        if (error)
        {
            return path;
        }
        if (S_ISDIR(st.st_mode))
        {
            std::string name = resolved.filename().string();
            // The root has no file name, so its full path is returned instead.
            return name.empty() ? Text(resolved.string()) : Text(name);
        }
        std::string name = resolved.parent_path().filename().string();
        return name.empty() ? path : Text(name);
    }
    std::string rest = text;
    // An ending of "/." or "/" marks the path as a folder, so just that ending is removed.
    // Otherwise the last component is taken for a file and dropped: "/a/b/" and "/a/b/c.txt" both
    // give "b".
    if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "/.") == 0)
    {
        rest.erase(rest.size() - 2);
    }
    else if (!rest.empty() && rest.back() == '/')
    {
        rest.pop_back();
    }
    else
    {
        std::string::size_type separator = rest.rfind('/');
        if (separator == std::string::npos)
        {
            return path;
        }
        rest.erase(separator);
    }
    std::string::size_type separator = rest.rfind('/');
    return separator == std::string::npos ? path : Text(rest.substr(separator + 1));
}

CsList<CString> CsFileUtils::SplitPath(const CString& path)
{
    return CsText::Split(path, "\\/", 0);
}

int CsFileUtils::CountPathComponents(const CString& path)
{
    return SplitPath(path).GetCount();
}

CString CsFileUtils::GetDrive(const CString&)
{
    // Paths here have no drive letters, so the answer is empty for every path.
    return CString();
}

CString CsFileUtils::StripDriveRoot(const CString& path)
{
    CString normalised = NormalizePath(path);
    return IsAbsolutePath(normalised) ? normalised.Mid(1) : normalised;
}

BOOL CsFileUtils::IsDriveRoot(const CString& path)
{
    // True when nothing but separators is left: "/" qualifies, "/a" does not, and an empty path
    // fails the first test.
    return IsAbsolutePath(path) && StripDriveRoot(path).IsEmpty();
}

BOOL CsFileUtils::IsAbsolutePath(const CString& path)
{
    return !path.IsEmpty() && IsSeparator(path[0]);
}

BOOL CsFileUtils::IsUncPath(const CString& path)
{
    std::string text = Str(path);
    // Counts the leading separators of either style. Exactly two make a network path; one or three
    // do not.
    std::string::size_type lead = text.find_first_not_of("/\\");
    if (lead == std::string::npos)
    {
        lead = text.size();
    }
    return lead == 2;
}

// Compares by text, component by component and case-sensitively, after resolving "..". Both paths
// must be absolute. "/a/b/../c" lies in "/a", but "/ab" does not, which a plain prefix comparison
// would get wrong.
BOOL CsFileUtils::IsInFolder(const CString& path, const CString& folder)
{
    if (!IsAbsolutePath(path) || !IsAbsolutePath(folder))
    {
        return FALSE;
    }
    std::vector<std::string> pathParts;
    std::vector<std::string> folderParts;
    if (!ResolveDots(Components(Str(NormalizePath(path))), pathParts) ||
        !ResolveDots(Components(Str(NormalizePath(folder))), folderParts))
    {
        return FALSE;
    }
    // A folder does not count as being inside itself, so the path needs at least one component
    // more. This also keeps the index in the loop below within pathParts.
    if (pathParts.size() <= folderParts.size())
    {
        return FALSE;
    }
    for (std::size_t i = 0; i < folderParts.size(); ++i)
    {
        if (pathParts[i] != folderParts[i])
        {
            return FALSE;
        }
    }
    return TRUE;
}

CString CsFileUtils::MakeValidFileName(const CString& name)
{
    std::string text = Str(name);
    for (char& c : text)
    {
        // strchr also finds the terminating zero of the set, so a zero byte in the name must be
        // excluded first.
        if (c != '\0' && std::strchr(kInvalidNameChars, c) != nullptr)
        {
            c = '_';
        }
    }
    return Text(text);
}

CString CsFileUtils::MakeValidFileName(const CString& name, const CString& blankReplacement)
{
    CString text = name;
    // Blanks are replaced before the invalid characters, so a replacement that contains one of
    // those is cleaned as well.
    text.Replace(" ", blankReplacement.GetString());
    return MakeValidFileName(text);
}

CString CsFileUtils::QuotePath(const CString& path)
{
    const int length = path.GetLength();
    // The length test keeps a single quote character from passing as both the opening and the
    // closing quote.
    if (length > 1 && path[0] == '"' && path[length - 1] == '"')
    {
        return path;
    }
    CString result;
    result.Format("\"%s\"", path.GetString());
    return result;
}

namespace
{
// A "*" followed by more pattern tries every non-empty remainder of the name.
bool MatchFrom(const char* n, const char* p)
{
    while (*p != '\0')
    {
        if (*p == '*')
        {
            // A final "*" accepts whatever is left, including nothing, so "a*" matches "a".
            if (p[1] == '\0')
            {
                return true;
            }
            // For "a.txt" and "*.txt" the remainder "a.txt" fails against ".txt", and the next
            // one, ".txt", matches. The recursion tries each possible length of the star's text in
            // this way.
            for (const char* rest = n; *rest != '\0'; ++rest)
            {
                if (MatchFrom(rest, p + 1))
                {
                    return true;
                }
            }
            return false;
        }
        if (*n == '\0' || (*p != '?' && *p != *n))
        {
            return false;
        }
        ++n;
        ++p;
    }
    return *n == '\0';
}
} // namespace

BOOL CsFileUtils::MatchWildcard(const CString& name, const CString& pattern)
{
    return MatchFrom(name.GetString(), pattern.GetString()) ? TRUE : FALSE;
}

BOOL CsFileUtils::FileExists(const CString& path)
{
    struct stat st;
    // True for anything that stat can reach, folders included; use FolderExists to tell them
    // apart.
    return StatPath(Str(path), st) ? TRUE : FALSE;
}

BOOL CsFileUtils::FolderExists(const CString& path)
{
    struct stat st;
    return StatPath(Str(path), st) && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

BOOL CsFileUtils::IsReadOnly(const CString& path)
{
    struct stat st;
    // Looks at the owner's write bit, not at whether this process may write. A path that does not
    // exist is not reported as read-only.
    return StatPath(Str(path), st) && (st.st_mode & S_IWUSR) == 0 ? TRUE : FALSE;
}

BOOL CsFileUtils::ClearReadOnly(const CString& path)
{
    struct stat st;
    if (!StatPath(Str(path), st))
    {
        return FALSE;
    }
    if ((st.st_mode & S_IWUSR) != 0)
    {
        return TRUE;
    }
    // The mask keeps the permission bits and drops the file type, which chmod does not take. Just
    // the owner's bit is added: 0444 becomes 0644.
    return ::chmod(path.GetString(), (st.st_mode & 07777) | S_IWUSR) == 0 ? TRUE : FALSE;
}

// Tries a real write, because mode bits do not show read-only mounts or access lists. The probe
// file is removed again, so a file of the same name in the folder would be lost.
BOOL CsFileUtils::IsFolderWritable(const CString& folder)
{
    std::string probe = JoinPath(Str(folder), kProbeFileName);
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        return FALSE;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return TRUE;
}

ULONGLONG CsFileUtils::GetFileSize(const CString& path)
{
    int fd = ::open(path.GetString(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return 0;
    }
    struct stat st;
    // Asks the open descriptor, so the size belongs to the file that was opened. A missing,
    // unreadable or non-regular file gives 0, just like an empty one.
    ULONGLONG size = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<ULONGLONG>(st.st_size) : 0;
    ::close(fd);
    return size;
}

// Copies into a temporary file beside the target and renames it into place at the end. Until that
// rename the target is untouched, so a failed copy leaves the old file whole. Mode and timestamps
// are carried over.
BOOL CsFileUtils::CopyFile(const CString& source, const CString& target, BOOL overwrite)
{
    const std::string from = Str(source);
    const std::string to = Str(target);
    struct stat targetStat;
    if (::stat(to.c_str(), &targetStat) == 0)
    {
        // As on the original platform, an existing target is kept unless asked, and a read-only
        // or folder target is never replaced.
        if (!overwrite || S_ISDIR(targetStat.st_mode) || (targetStat.st_mode & S_IWUSR) == 0)
        {
            return FALSE;
        }
    }
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
    {
        return FALSE;
    }
    struct stat sourceStat;
    // Folders, devices and pipes are refused. CopyFileOrFolder counts on a folder source failing
    // here before it tries a folder copy.
    if (::fstat(in, &sourceStat) != 0 || !S_ISREG(sourceStat.st_mode))
    {
        ::close(in);
        return FALSE;
    }
    std::string folder = Str(GetFolderPart(target));
    // The temporary file must be in the target's folder, because a rename cannot cross file
    // systems.
    std::string temp = JoinPath(folder.empty() ? std::string(".") : folder, ".~copyXXXXXX");
    // The call writes the chosen name into the string, so from here on temp names the real file.
    int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0)
    {
        ::close(in);
        return FALSE;
    }
    bool ok = CopyBytes(in, out);
    // mkostemp creates the file for its owner alone, so the source's mode has to be set
    // explicitly.
    ok = ok && ::fchmod(out, sourceStat.st_mode & 07777) == 0;
    struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    // Must follow the copying, since each write sets a new modification time.
    ok = ok && ::futimens(out, times) == 0;
    // Forces the data out before the rename, so that after a crash the target name does not stand
    // for a half-written file.
    ok = ok && ::fsync(out) == 0;
    // close comes first in the expression so that it runs even after an earlier failure. Its
    // result counts because some file systems report write errors only then.
    ok = (::close(out) == 0) && ok;
    ::close(in);
    if (ok)
    {
        // The target may have appeared since the test at the top; without overwrite, this rename
        // refuses to replace it.
        ok = overwrite ? ::rename(temp.c_str(), to.c_str()) == 0 : RenameNoReplace(temp, to);
    }
    if (!ok)
    {
        // unlink may change errno, so the cause of the failure is kept for the caller.
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
    }
    return ok ? TRUE : FALSE;
}

// Merges the contents of the source into the target and overwrites files of the same name. It
// stops at the first failure and leaves what was already copied. Subfolders are made by
// CreateFolderTree, so a source that has them needs an absolute target.
BOOL CsFileUtils::CopyFolder(const CString& source, const CString& target)
{
    if (!FolderExists(source))
    {
        return FALSE;
    }
    for (const fs::directory_entry& entry : Entries(Str(source)))
    {
        const std::string name = entry.path().filename().string();
        const CString to = Text(JoinPath(Str(target), name));
        if (IsRealFolder(entry))
        {
            if (!CreateFolderTree(to) || !CopyFolder(Text(entry.path().string()), to))
            {
                return FALSE;
            }
        }
        else if (!CopyFile(Text(entry.path().string()), to, TRUE))
        {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CsFileUtils::CopyFileOrFolder(const CString& source, const CString& target)
{
    // Tried as a file first; CopyFile turns a folder away without changing the target.
    if (CopyFile(source, target, TRUE))
    {
        return TRUE;
    }
    // Only a real source folder may make a folder at the target.
    if (!FolderExists(source))
    {
        return FALSE;
    }
    return CreateFolderTree(target) && CopyFolder(source, target) ? TRUE : FALSE;
}

BOOL CsFileUtils::MoveFile(const CString& source, const CString& target, BOOL replace)
{
    const std::string from = Str(source);
    const std::string to = Str(target);
    struct stat sourceStat;
    // lstat looks at the link itself, which is also what rename moves.
    if (::lstat(from.c_str(), &sourceStat) != 0)
    {
        return FALSE;
    }
    bool moved = replace ? ::rename(from.c_str(), to.c_str()) == 0 : RenameNoReplace(from, to);
    if (moved)
    {
        return TRUE;
    }
    // EXDEV means that source and target are on different file systems. Only regular files get the
    // copy below; folders and links are not moved across.
    if (errno != EXDEV || !S_ISREG(sourceStat.st_mode))
    {
        return FALSE;
    }
    // Across file systems a file is copied (written through before the rename) and then deleted.
    if (!CopyFile(source, target, replace))
    {
        return FALSE;
    }
    // If the source cannot be deleted, the copy stays, both files exist and the result is FALSE.
    return ::unlink(from.c_str()) == 0 ? TRUE : FALSE;
}

BOOL CsFileUtils::DeleteFile(const CString& path)
{
    struct stat st;
    // Because lstat is used, a link to a folder counts as a link and can be deleted, while a real
    // folder is refused.
    if (::lstat(path.GetString(), &st) != 0 || S_ISDIR(st.st_mode))
    {
        return FALSE;
    }
    return ::unlink(path.GetString()) == 0 ? TRUE : FALSE;
}

BOOL CsFileUtils::DeleteFiles(const CString& mask, BOOL clearReadOnly)
{
    std::string folder;
    std::string pattern;
    SplitMask(Str(mask), folder, pattern);
    for (const fs::directory_entry& entry : Entries(folder))
    {
        std::error_code error;
        // This test follows links, so links to folders are skipped along with the folders
        // themselves.
        if (entry.is_directory(error) || !MatchMask(entry.path().filename().string(), pattern))
        {
            continue;
        }
        const CString path = Text(entry.path().string());
        if (clearReadOnly)
        {
            ClearReadOnly(path);
        }
        // The first file that cannot be deleted ends the run; those deleted before it stay
        // deleted.
        if (!DeleteFile(path))
        {
            return FALSE;
        }
    }
    return TRUE;
}

// Deletes the contents first, since rmdir accepts just an empty folder. Single failures are not
// reported; DeleteFolder finds out by checking whether the folder is still there.
void CsFileUtils::DeleteFolderTree(const CString& folder, BOOL clearReadOnly)
{
    if (clearReadOnly)
    {
        // Must come before the entries are deleted: removing a name needs write permission on the
        // folder that holds it.
        ClearReadOnly(folder);
    }
    for (const fs::directory_entry& entry : Entries(Str(folder)))
    {
        const CString path = Text(entry.path().string());
        // A link to a folder is unlinked below and not entered, so the contents it points to are
        // kept.
        if (IsRealFolder(entry))
        {
            DeleteFolderTree(path, clearReadOnly);
            continue;
        }
        if (clearReadOnly)
        {
            ClearReadOnly(path);
        }
        ::unlink(path.GetString());
    }
    ::rmdir(folder.GetString());
}

BOOL CsFileUtils::DeleteFolder(const CString& folder, BOOL clearReadOnly)
{
    DeleteFolderTree(folder, clearReadOnly);
    // Judged by the outcome, so a folder that did not exist to begin with counts as deleted.
    return FolderExists(folder) ? FALSE : TRUE;
}

BOOL CsFileUtils::RemoveFolder(const CString& folder)
{
    return ::rmdir(folder.GetString()) == 0 ? TRUE : FALSE;
}

BOOL CsFileUtils::CreateFolderTree(const CString& folder)
{
    if (!IsAbsolutePath(folder))
    {
        return FALSE;
    }
    // The common cases, an existing folder or one missing level, are settled here without walking
    // the path.
    if (FolderExists(folder) || ::mkdir(folder.GetString(), 0777) == 0)
    {
        return TRUE;
    }
    std::string text = Str(folder);
    std::string prefix;
    std::string::size_type position = 0;
    if (IsUncPath(folder))
    {
        // The server part is never created.
        std::string::size_type serverEnd = text.find_first_of("/\\", 2);
        // For "//srv/a/b" the prefix starts as "//srv", and the loop then creates "//srv/a" and
        // "//srv/a/b".
        prefix = text.substr(0, serverEnd);
        position = serverEnd == std::string::npos ? text.size() : serverEnd;
    }
    while (position < text.size())
    {
        // The search starts one past the current separator, so each step takes a separator with
        // the name after it: "/a/b" yields "/a", then "/a/b".
        std::string::size_type next = text.find_first_of("/\\", position + 1);
        if (next == std::string::npos)
        {
            next = text.size();
        }
        prefix += text.substr(position, next - position);
        position = next;
        // The root and repeated leading separators name nothing that could be created.
        if (prefix.find_first_not_of("/\\") == std::string::npos)
        {
            continue;
        }
        struct stat st;
        // EEXIST is accepted because another process may create the same folder between the two
        // calls.
        if (::stat(prefix.c_str(), &st) != 0 && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
        {
            return FALSE;
        }
    }
    // Settles the case where a name in the path exists but is not a folder.
    return FolderExists(folder);
}

// Waits out a file that is in use for a short time. It blocks the calling thread for half a second
// after each of up to five failed attempts, about 2.5 seconds in all, before it gives up.
BOOL CsFileUtils::OpenWithRetry(CFile& file, const CString& path, UINT openFlags, CString& error)
{
    error.Empty();
    int lastError = 0;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // Cleared so that a code left over from an earlier call is not reported as the reason.
        errno = 0;
        if (file.Open(path.GetString(), openFlags, nullptr))
        {
            return TRUE;
        }
        // Saved before the pause, which could change errno.
        lastError = errno;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    // If no attempt left an error code, a general input/output error is reported instead of a text
    // for "success".
    error = CString(std::strerror(lastError != 0 ? lastError : EIO));
    return FALSE;
}

// Appends to target without clearing it, which is what lets the recursion collect into one array.
// Masks are separated by ";" or ","; an empty list finds nothing. They apply to files alone:
// folders are added and entered whatever their names.
void CsFileUtils::FindFiles(const CString& folder, CStringArray& target, const CString& masks, BOOL fullPath,
                            BOOL recursive, BOOL includeFolders)
{
    CsList<CString> patterns = CsText::Split(masks, ";,", CsText::splitRemoveEmpty);
    if (patterns.GetCount() == 0)
    {
        return;
    }
    for (const fs::directory_entry& entry : Entries(Str(folder)))
    {
        const std::string name = entry.path().filename().string();
        const CString found = fullPath ? Text(entry.path().string()) : Text(name);
        if (IsRealFolder(entry))
        {
            if (includeFolders)
            {
                target.Add(found);
            }
            if (recursive)
            {
                FindFiles(Text(entry.path().string()), target, masks, fullPath, recursive, includeFolders);
            }
            continue;
        }
        for (const CString& pattern : patterns)
        {
            // This is the plain match, so "*.*" finds just names with a dot here, unlike in
            // DeleteFiles and ListFiles.
            if (MatchWildcard(Text(name), pattern))
            {
                target.Add(found);
                // A file that fits several masks is added once.
                break;
            }
        }
    }
}

CsList<CString> CsFileUtils::ListFiles(const CString& folder, const CsList<CString>& masks, BOOL recursive)
{
    CsList<CString> result;
    for (const CString& mask : masks)
    {
        for (const fs::directory_entry& entry : Entries(Str(folder)))
        {
            const std::string name = entry.path().filename().string();
            // MatchMask lets "*.*" stand for every name, including those without a dot.
            if (!MatchMask(name, Str(mask)))
            {
                continue;
            }
            if (IsRealFolder(entry))
            {
                if (recursive)
                {
                    result.AddRange(ListFiles(Text(entry.path().string()), masks, recursive));
                }
                continue;
            }
            result.Add(Text(entry.path().string()));
        }
    }
    return result;
}

// Counts the subfolders at all depths; files and links to folders are left out. An error gives 0,
// the same as a folder without subfolders.
int CsFileUtils::CountFolderEntries(const CString& folder)
{
    std::error_code error;
    fs::recursive_directory_iterator it(Str(folder), error);
    if (error)
    {
        return 0;
    }
    int count = 0;
    for (; it != fs::recursive_directory_iterator(); it.increment(error))
    {
        if (error)
        {
            return 0;
        }
        if (it->is_directory(error) && !it->is_symlink(error))
        {
            ++count;
        }
    }
    // A failed step turns the iterator into the end iterator, which leaves the loop; this test
    // then keeps a partial count from being returned.
    return error ? 0 : count;
}

// Returns the path itself if it is free, else the first free name with a counter from 2 up:
// "a.txt" becomes "a(2).txt". An existing counter is continued: for "a(3).txt" the loop starts at
// 3, finds it taken and tries "a(4).txt". Nothing is created, so the name is not reserved.
CString CsFileUtils::GetUniqueFileName(const CString& path)
{
    if (!FileExists(path))
    {
        return path;
    }
    std::string base = Str(RemoveExtension(path));
    const std::string extension = Str(GetExtension(path));
    // Keeps a final dot: "a." has an empty extension but still becomes "a(2)." and not "a(2)".
    const bool hasDot = ExtensionDot(Str(path)) != std::string::npos;
    long long counter = 2;
    // Only the name part may carry the counter: "(3)" in a folder name is left alone.
    std::string::size_type nameStart = base.rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    const std::string name = base.substr(nameStart);
    // A name that ends in "(digits)" carries the counter of an earlier unique name.
    const std::string::size_type open = name.rfind('(');
    // The size test demands at least one character between the brackets, so "a()" is an ordinary
    // name and becomes "a()(2)".
    if (open != std::string::npos && name.size() > open + 2 && name.back() == ')')
    {
        const std::string digits = name.substr(open + 1, name.size() - open - 2);
        if (CsText::IsDigits(Text(digits)))
        {
            // More than nine digits restart at 2, which keeps the conversion and the later
            // counting far from overflow.
            counter = digits.size() > 9 ? 2 : std::stoll(digits);
            base = base.substr(0, nameStart) + name.substr(0, open);
            if (counter < 1)
            {
                counter = 2;
            }
        }
    }
    for (;; ++counter)
    {
        std::string candidate = base + "(" + std::to_string(counter) + ")";
        if (hasDot)
        {
            candidate += "." + extension;
        }
        if (!FileExists(Text(candidate)))
        {
            return Text(candidate);
        }
    }
}

CString CsFileUtils::GetAppDataFolder(BOOL create)
{
    return FolderResult(g_get_user_data_dir(), create);
}

CString CsFileUtils::GetCommonFilesFolder(BOOL create)
{
    const char* const* dirs = g_get_system_data_dirs();
    // GLib lists the system data folders in order of preference, and the first one is used.
    return FolderResult(dirs != nullptr ? dirs[0] : nullptr, create);
}

CString CsFileUtils::GetDesktopFolder(BOOL create)
{
    return SpecialFolder(G_USER_DIRECTORY_DESKTOP, "Desktop", create);
}

CString CsFileUtils::GetDocumentsFolder(BOOL create)
{
    return SpecialFolder(G_USER_DIRECTORY_DOCUMENTS, "Documents", create);
}

// Unlike the other folder getters, the result ends in "/". It is empty when the parent folder is
// unavailable or this one is missing and create is off.
CString CsFileUtils::GetSharedDataFolder(BOOL create)
{
    CString folder = AppendToFolder(GetCommonFilesFolder(create), CString(kSharedFolderName) + "/");
    if (folder.IsEmpty())
    {
        return CString();
    }
    if (FolderExists(folder) || (create && CreateFolderTree(folder)))
    {
        return folder;
    }
    return CString();
}

CString CsFileUtils::GetCurrentFolder()
{
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? CString() : Text(current.string());
}

CString CsFileUtils::GetModuleFolder(const void* addressInModule)
{
    std::string file;
    Dl_info info = {};
    // For the main program the loader may report the name it was started with, which can be
    // relative. Only an absolute name is used; otherwise the link in /proc gives the executable's
    // path.
    if (addressInModule != nullptr && ::dladdr(addressInModule, &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] == '/')
    {
        file = info.dli_fname;
    }
    else
    {
        std::error_code error;
        fs::path exe = fs::read_symlink("/proc/self/exe", error);
        if (error)
        {
            return CString();
        }
        file = exe.string();
    }
    std::string::size_type slash = file.rfind('/');
    // The slash is kept, so a file name can be appended directly.
    return slash == std::string::npos ? CString() : Text(file.substr(0, slash + 1));
}

CString CsFileUtils::GetModuleFolder()
{
    return GetModuleFolder(reinterpret_cast<const void*>(&ModuleAnchor));
}

CString CsFileUtils::GetTempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    // A relative TMPDIR would depend on the current folder, so it is ignored like a missing one.
    if (folder == nullptr || folder[0] != '/')
    {
        folder = "/tmp";
    }
    return IncludeTrailingBackslash(CString(folder));
}

// The file is created empty and left in place, which reserves its name; the caller has to delete
// it.
CString CsFileUtils::GetTempFileName()
{
    std::string pattern = Str(GetTempFolder()) + "XXXXXX.tmp";
    // The 4 is the length of ".tmp", which follows the six placeholder characters. The call
    // replaces those inside the string.
    int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0)
    {
        return CString();
    }
    ::close(fd);
    return Text(pattern);
}

BOOL CsFileUtils::CreateTempFolder(CString& path, const CString& prefix)
{
    // Cleaning the prefix turns "/" into "_", so it cannot add a folder level. The placeholders
    // must come last for mkdtemp.
    std::string pattern = Str(GetTempFolder()) + Str(MakeValidFileName(prefix)) + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        path.Empty();
        return FALSE;
    }
    path = Text(pattern + "/");
    return TRUE;
}

CString CsFileUtils::GetShortPath(const CString& path)
{
    return path;
}

// Replaces %NAME% with the variable's value, and the inserted value is not expanded again. A
// variable that is set but empty vanishes from the text; an unknown one stays as written.
CString CsFileUtils::ExpandEnvironment(const CString& text)
{
    std::string source = Str(text);
    std::string result;
    std::string::size_type position = 0;
    while (position < source.size())
    {
        std::string::size_type open = source.find('%', position);
        if (open == std::string::npos)
        {
            break;
        }
        std::string::size_type close = source.find('%', open + 1);
        if (close == std::string::npos)
        {
            break;
        }
        const std::string name = source.substr(open + 1, close - open - 1);
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value == nullptr)
        {
            // Unknown: the text stays, and the closing "%" may open the next name.
            result += source.substr(position, close - position);
            // In "100%%HOME%" the first pair encloses an empty name, so "100%" is copied and the
            // second "%" opens HOME.
            position = close;
            continue;
        }
        result += source.substr(position, open - position);
        result += value;
        position = close + 1;
    }
    // Copies the text after the last replacement, including a single "%" without a partner.
    result += source.substr(position);
    return Text(result);
}

CString CsFileUtils::PathFromUrl(const CString& url)
{
    // GLib accepts file URLs with an absolute path; anything else gives null and so an empty
    // result.
    GCharPtr path(g_filename_from_uri(url.GetString(), nullptr, nullptr));
    return path ? CString(path.get()) : CString();
}

CString CsFileUtils::UrlFromPath(const CString& path, BOOL unescape)
{
    if (!IsAbsolutePath(path))
    {
        return CString();
    }
    GCharPtr url(g_filename_to_uri(path.GetString(), nullptr, nullptr));
    if (!url)
    {
        return CString();
    }
    if (!unescape)
    {
        return CString(url.get());
    }
    GCharPtr plain(g_uri_unescape_string(url.get(), nullptr));
    return plain ? CString(plain.get()) : CString();
}

CString CsFileUtils::GetFileTypeName(const CString& path)
{
    // A folder is recognised on disk. For everything else the name decides, so a file that does
    // not exist gets a type too.
    std::string type = FolderExists(path) ? std::string("inode/directory") : GuessContentType(Str(GetFileName(path)));
    if (type.empty())
    {
        return CString();
    }
    GCharPtr description(g_content_type_get_description(type.c_str()));
    return description ? CString(description.get()) : CString();
}

CString CsFileUtils::GetMimeType(const CString& fileName)
{
    CString extension = GetExtension(fileName);
    if (!extension.IsEmpty())
    {
        std::string type = GuessContentType(Str(GetFileName(fileName)));
        // The general binary type says nothing about the file, so it is treated as no answer and
        // the built-in table gets its turn.
        if (!type.empty() && type != "application/octet-stream")
        {
            GCharPtr mime(g_content_type_get_mime_type(type.c_str()));
            if (mime)
            {
                return CString(mime.get());
            }
        }
        CString mediaType;
        // The extension is passed in lower case, so "JPG" and "jpg" ask for the same entry.
        if (MimeTypeTable::Lookup(extension.MakeLower(), mediaType))
        {
            return mediaType;
        }
    }
    return CString("application/octet-stream");
}
