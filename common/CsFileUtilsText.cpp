// SPDX-License-Identifier: MIT
// Whole-file text reading and writing, line reading and file times of CsFileUtils.
#include "common/CsFileUtils.h"
#include "platform/CException.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace
{
// FILETIME counts 100 ns from 1601-01-01; the Unix epoch lies this many intervals later.
constexpr long long kEpochOffset = 116444736000000000LL;

// Seconds and nanoseconds are first put on one scale of 100 ns intervals, then cut into two 32-bit
// halves. Nanoseconds below 100 are dropped: 1 s and 250 ns after the Unix epoch gives 10000002
// intervals plus the offset.
FILETIME ToFileTime(const timespec& time)
{
    const unsigned long long ticks =
        static_cast<unsigned long long>(time.tv_sec * 10000000LL + time.tv_nsec / 100 + kEpochOffset);
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

bool IsZero(const FILETIME* time)
{
    return time == nullptr || (time->dwLowDateTime == 0 && time->dwHighDateTime == 0);
}

// The inverse of ToFileTime. A null or all-zero time becomes UTIME_OMIT, which tells utimensat to
// leave that timestamp untouched.
timespec ToTimespec(const FILETIME* time)
{
    if (IsZero(time))
    {
        return timespec{0, UTIME_OMIT};
    }
    const long long ticks =
        static_cast<long long>((static_cast<unsigned long long>(time->dwHighDateTime) << 32) | time->dwLowDateTime) -
        kEpochOffset;
    long long seconds = ticks / 10000000LL;
    long long rest = ticks % 10000000LL;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder, while
    // tv_nsec must lie in 0 to 999999999. One interval before the epoch gives seconds 0 and rest
    // -1, which becomes second -1 with 999999900 ns.
    if (rest < 0)
    {
        rest += 10000000LL;
        --seconds;
    }
    return timespec{static_cast<time_t>(seconds), static_cast<long>(rest * 100)};
}

// write may accept fewer bytes than asked, so the loop moves on by what was taken until nothing is
// left. An interrupted call is repeated; a size of 0 succeeds without writing.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
} // namespace

int CsFileUtils::OpenForReading(const CString& path, ReadRefusal& refusal, std::uint64_t* size)
{
    // Set before anything can fail, so that each early return below already carries a reason.
    refusal = rrUnreadable;
    if (path.IsEmpty())
    {
        return -1;
    }
    // O_NONBLOCK: opening a FIFO for reading otherwise waits for a writer that may never come.
    int fd = -1;
    do
    {
        fd = ::open(path.GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        return -1;
    }
    struct stat info
    {
    };
    // The check runs on the open descriptor, not on the path, so it describes the very file that
    // will be read even if the path is replaced meanwhile.
    const bool statted = ::fstat(fd, &info) == 0;
    if (!statted || !S_ISREG(info.st_mode))
    {
        refusal = statted ? rrNotRegularFile : rrUnreadable;
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is cleared; the other status flags are written back as they were read. On
    // failure refusal is still rrUnreadable.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return -1;
    }
    if (size != nullptr)
    {
        *size = static_cast<std::uint64_t>(info.st_size);
    }
    refusal = rrNone;
    return fd;
}

BOOL CsFileUtils::ReadWholeFile(const CString& path, std::string& bytes, ReadRefusal& refusal, std::uint64_t maxSize)
{
    bytes.clear();
    std::uint64_t size = 0;
    const int fd = OpenForReading(path, refusal, &size);
    if (fd < 0)
    {
        return FALSE;
    }
    // Refuses by the reported size before reserving memory or reading.
    if (size > maxSize || size > bytes.max_size())
    {
        ::close(fd);
        refusal = rrUnreadable;
        return FALSE;
    }
    bytes.reserve(static_cast<size_t>(size));
    char buffer[64 * 1024];
    bool ok = true;
    // Reads until end of file instead of trusting the reported size, which can be out of date when
    // the file changes, and is 0 for files such as those in /proc.
    for (;;)
    {
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
        {
            continue;
        }
        // The limit is checked again for a file that grew after it was opened: with maxSize 10, 8
        // bytes held and 4 more read make 12, and the read fails. The test for a negative result
        // must come first, because the cast would turn -1 into a huge number.
        if (read < 0 || bytes.size() + static_cast<size_t>(read) > maxSize)
        {
            ok = false;
            break;
        }
        if (read == 0)
        {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(read));
    }
    ::close(fd);
    if (!ok)
    {
        bytes.clear();
        refusal = rrUnreadable;
        return FALSE;
    }
    return TRUE;
}

CString CsFileUtils::ReadTextFile(const CString& path, BOOL binary)
{
    (void)binary; // no line-end translation on this platform
    std::string content;
    ReadRefusal refusal = rrNone;
    // The reason is dropped here, so a caller can't tell an unreadable file from an empty one.
    if (!ReadWholeFile(path, content, refusal))
    {
        return CString();
    }
    const size_t nul = content.find('\0');
    if (nul != std::string::npos)
    {
        content.resize(nul);
    }
    return CString(content);
}

BOOL CsFileUtils::WriteTextFile(const CString& path, const CString& text, BOOL overwrite, BOOL binary)
{
    (void)binary;
    if (path.IsEmpty())
    {
        return FALSE;
    }
    if (!overwrite)
    {
        std::error_code error;
        // Symbolic links are not followed, so even a link whose target is missing counts as
        // existing.
        const auto status = std::filesystem::symlink_status(path.GetString(), error);
        // A missing path also sets error, so the file type has to separate that normal case from a
        // real failure.
        if (error && status.type() != std::filesystem::file_type::not_found)
        {
            throw std::filesystem::filesystem_error("exists", path.GetString(), error);
        }
        if (std::filesystem::exists(status))
        {
            return FALSE;
        }
    }

    // A new file beside the target, renamed over it only once every byte reached the disk.
    CString tempPath;
    const int fd = CreateReplacementFile(path, tempPath);
    if (fd < 0)
    {
        return FALSE;
    }
    const std::string temp = tempPath.Str();
    // fsync comes before the rename, so the target's name never passes to content that has not
    // been flushed.
    bool ok = WriteAll(fd, text.GetString(), static_cast<size_t>(text.GetLength())) && ::fsync(fd) == 0;
    // close stands on the left of && so that it runs even after a failed write. Its own failure
    // counts too, since it can report a late write error.
    ok = ::close(fd) == 0 && ok;
    if (ok)
    {
        // Without overwrite a file that appeared meanwhile is not replaced.
        ok = overwrite ? ::rename(temp.c_str(), path.GetString()) == 0
                       : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.GetString(), RENAME_NOREPLACE) == 0;
    }
    // After a failed write or rename the temporary file still has its own name and must be
    // removed; a successful rename has already taken that name away.
    if (!ok)
    {
        ::unlink(temp.c_str());
    }
    return ok ? TRUE : FALSE;
}

int CsFileUtils::CreateReplacementFile(const CString& target, CString& tempPath)
{
    tempPath.Empty();
    if (target.IsEmpty())
    {
        errno = EINVAL;
        return -1;
    }
    struct stat existing
    {
    };
    // stat follows symbolic links, so permissions come from the file a link leads to. A target
    // that is not a regular file is treated as new.
    const bool replacing = ::stat(target.GetString(), &existing) == 0 && S_ISREG(existing.st_mode);
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        unsigned char random[6] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        {
            return -1;
        }
        std::string name = std::string(target.GetString()) + ".";
        for (const unsigned char r : random)
        {
            // The array's closing NUL is left out, which gives 62 characters: a byte of 200 leaves
            // remainder 14 and picks "O".
            name += kLetters[r % (sizeof kLetters - 1)];
        }
        // A file for the owner only while it replaces an existing one (whose permissions it then takes); else
        // the kernel gives it the permissions of any new file, under the umask, without our reading it.
        const int fd =
            ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, replacing ? 0600 : 0666);
        if (fd < 0)
        {
            // O_EXCL makes open fail on a name already taken; another random name is then tried,
            // up to 100 in all. Other errors end the search at once.
            if (errno == EEXIST)
            {
                continue;
            }
            return -1;
        }
        // The mode given to open is cut by the umask, so the exact permissions, with the set-id
        // and sticky bits, are applied afterwards.
        if (replacing && ::fchmod(fd, existing.st_mode & 07777) != 0)
        {
            // close and unlink may change errno, and the caller is promised the cause of the
            // failure.
            const int error = errno;
            ::close(fd);
            ::unlink(name.c_str());
            errno = error;
            return -1;
        }
        tempPath = CString(name);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

BOOL CsFileUtils::AppendTextToFile(const CString& path, const CString& text, BOOL binary)
{
    (void)binary;
    // With O_APPEND each write goes to the current end of the file, even when another process has
    // extended it.
    const int fd = ::open(path.GetString(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        return FALSE;
    }
    bool ok = WriteAll(fd, text.GetString(), static_cast<size_t>(text.GetLength()));
    ok = ::close(fd) == 0 && ok;
    return ok ? TRUE : FALSE;
}

// The whole file is read and closed before the first callback, so the callback may change or
// delete it without affecting the lines still to come.
BOOL CsFileUtils::ForEachLine(const CString& path, const std::function<void(const CString&)>& callback)
{
    std::string content;
    ReadRefusal refusal = rrNone;
    if (!ReadWholeFile(path, content, refusal))
    {
        return FALSE;
    }
    size_t start = 0;
    // A line feed ends a line and does not start another: "a\nb\n" gives "a" and "b", while
    // "a\n\nb" gives an empty line in between. A carriage return stays in the line.
    while (start < content.size())
    {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
        {
            end = content.size();
        }
        callback(CString(content.substr(start, end - start)));
        start = end + 1;
    }
    return TRUE;
}

BOOL CsFileUtils::ForEachLine(const CString& path, void (*callback)(const CString&))
{
    return ForEachLine(path, std::function<void(const CString&)>(callback));
}

BOOL CsFileUtils::GetFileStatus(const CString& path, CFileStatus& status)
{
    try
    {
        return CFile::GetStatus(path.GetString(), status);
    }
    catch (CException* error)
    {
        // The exception is caught by pointer, so the handler has to release it.
        error->Delete();
        return FALSE;
    }
}

BOOL CsFileUtils::GetFileTimes(const CString& path, FILETIME* created, FILETIME* accessed, FILETIME* written)
{
    struct stat info
    {
    };
    // Symbolic links are followed, and on failure none of the outputs is touched. A null output is
    // skipped.
    if (::stat(path.GetString(), &info) != 0)
    {
        return FALSE;
    }
    if (created != nullptr)
    {
        *created = ToFileTime(info.st_ctim);
    }
    if (accessed != nullptr)
    {
        *accessed = ToFileTime(info.st_atim);
    }
    if (written != nullptr)
    {
        *written = ToFileTime(info.st_mtim);
    }
    return TRUE;
}

BOOL CsFileUtils::GetLastWriteTime(const CString& path, FILETIME* written)
{
    FILETIME created{};
    FILETIME accessed{};
    return GetFileTimes(path, &created, &accessed, written);
}

BOOL CsFileUtils::SetFileTimes(const CString& path, const FILETIME* created, const FILETIME* accessed,
                               const FILETIME* written)
{
    (void)created;
    // utimensat expects the access time first and the modification time second.
    const timespec times[2] = {ToTimespec(accessed), ToTimespec(written)};
    return ::utimensat(AT_FDCWD, path.GetString(), times, 0) == 0 ? TRUE : FALSE;
}

BOOL CsFileUtils::SetLastWriteTime(const CString& path, const FILETIME* written)
{
    // An all-zero time means "leave as it is", so only the modification time can change.
    const FILETIME zero{};
    return SetFileTimes(path, &zero, &zero, written);
}

bool CsFileUtils::AreEquivalent(const CString& path1, const CString& path2)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(path1.GetString(), path2.GetString(), error);
    if (error)
    {
        throw std::filesystem::filesystem_error("equivalent", path1.GetString(), path2.GetString(), error);
    }
    return same;
}
