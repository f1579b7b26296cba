// SPDX-License-Identifier: MIT
#include "platform/CFile.h"

#include "platform/CException.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

// Wraps a POSIX file descriptor in an object and turns failed system calls into CFileException,
// carrying the mapped cause, the raw errno and the path. Open fills m_hFile, m_strFileName and
// m_bCloseOnDelete together; the I/O methods then work on m_hFile and refuse to run while it is
// hFileNull, except Flush and Close, which simply return. Close reports errors and Abort swallows
// them, and both leave the object ready for another Open. The static functions work on paths alone
// and need no open file.
IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// Delegating to CFile() sets the members before Open inspects m_hFile. A virtual call made during
// construction stays in this class, so an override of Open in a derived class is not reached from
// here.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CFile()
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
    {
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
    }
}

CFile::~CFile()
{
    // A descriptor stored in m_hFile directly, with m_bCloseOnDelete still FALSE, stays open and
    // remains its owner's responsibility.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
    {
        // Abort rather than Close, because an exception leaving a destructor would end the
        // program.
        Abort();
    }
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // An object holds one descriptor at a time: a second Open without Close is refused, since
    // overwriting m_hFile would leak the first one.
    if (m_hFile != hFileNull || lpszFileName == nullptr || *lpszFileName == '\0')
    {
        if (pError != nullptr)
        {
            pError->m_cause = m_hFile != hFileNull ? CFileException::genericException : CFileException::badPath;
            pError->m_lOsError = m_hFile != hFileNull ? -1 : ENOENT;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    // The descriptor is closed on exec whether or not modeNoInherit is given.
    int flags = O_CLOEXEC;
    // The low two bits select the access; the value 3 falls to the default and opens for reading.
    // Example: modeCreate | modeWrite is 0x1001, 0x1001 & 3 is 1, so the file opens with O_WRONLY,
    // and the test below adds O_CREAT and O_TRUNC.
    switch (nOpenFlags & 3)
    {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if ((nOpenFlags & modeCreate) != 0)
    {
        flags |= O_CREAT;
        // modeNoTruncate counts only together with modeCreate; without modeCreate an existing file
        // keeps its content anyway.
        if ((nOpenFlags & modeNoTruncate) == 0)
        {
            flags |= O_TRUNC;
        }
    }
    int fd;
    do
    {
        // The umask reduces 0666, for example to 0644 under a umask of 022. A call interrupted by
        // a signal is repeated rather than reported as a failure.
        fd = ::open(lpszFileName, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        if (pError != nullptr)
        {
            // errno is read before the string assignment, which may allocate and change it.
            pError->m_lOsError = errno;
            pError->m_cause = CFileException::OsErrorToException(errno);
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    struct stat st = {};
    // POSIX lets a folder be opened for reading, so that case is caught here and reported like a
    // refused access. Opening a folder for writing already fails in open itself.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    {
        ::close(fd);
        if (pError != nullptr)
        {
            pError->m_lOsError = EISDIR;
            pError->m_cause = CFileException::accessDenied;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    // The members change only after every check has passed, so a failed Open leaves the object
    // closed and its earlier path in place.
    m_hFile = fd;
    m_strFileName = lpszFileName;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

// Takes the error as a parameter so that a caller such as Close can save errno first and tidy up
// before raising.
void CFile::ThrowOsError(int error) const
{
    AfxThrowFileException(CFileException::OsErrorToException(error), error, m_strFileName);
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    // Tested before the pointer and the handle, so a zero-byte read succeeds even with a null
    // buffer or a closed file.
    if (nCount == 0)
    {
        return 0;
    }
    if (lpBuf == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    if (m_hFile == hFileNull)
    {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    UINT total = 0;
    auto* p = static_cast<unsigned char*>(lpBuf);
    // One read call may deliver less than requested, so the loop goes on until the buffer is full
    // or read returns 0. Example: asking for 16 bytes of a 10-byte file gets 10, then 0, and the
    // method returns 10.
    while (total < nCount)
    {
        const ssize_t n = ::read(m_hFile, p + total, nCount - total);
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            // Bytes from earlier rounds are already in the buffer and the file position has moved
            // past them, but the exception does not tell how many.
            ThrowOsError(errno);
        }
        if (n == 0)
        {
            break;
        }
        total += static_cast<UINT>(n);
    }
    return total;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
    {
        return;
    }
    if (lpBuf == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    if (m_hFile == hFileNull)
    {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    UINT total = 0;
    const auto* p = static_cast<const unsigned char*>(lpBuf);
    // write may accept only part of the data. Example: if 60 of 100 bytes are taken, the next
    // round starts at p + 60 and offers the remaining 40. When a later round fails, the earlier
    // part is already in the file.
    while (total < nCount)
    {
        const ssize_t n = ::write(m_hFile, p + total, nCount - total);
        if (n < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            ThrowOsError(errno);
        }
        total += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_hFile == hFileNull)
    {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    // Any nFrom other than current or end counts from the beginning.
    const int whence = nFrom == current ? SEEK_CUR : (nFrom == end ? SEEK_END : SEEK_SET);
    // A position beyond the end is allowed; the file does not grow until something is written
    // there.
    const off_t pos = ::lseek(m_hFile, static_cast<off_t>(lOff), whence);
    if (pos < 0)
    {
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    }
    return static_cast<ULONGLONG>(pos);
}

void CFile::SeekToBegin()
{
    Seek(0, begin);
}

ULONGLONG CFile::SeekToEnd()
{
    return Seek(0, end);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_hFile == hFileNull)
    {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    // Moving by 0 from the current place reports the position without changing it. Descriptors
    // that cannot seek, such as pipes, raise here.
    const off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0)
    {
        ThrowOsError(errno);
    }
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const
{
    if (m_hFile == hFileNull)
    {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    // Asking fstat instead of seeking to the end keeps the file position untouched, which also
    // lets the method be const.
    struct stat st = {};
    if (::fstat(m_hFile, &st) != 0)
    {
        ThrowOsError(errno);
    }
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_hFile == hFileNull)
    {
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    // Growing fills the new part with zero bytes. The position does not follow: after cutting a
    // 100-byte file to 40 with the position at 80, the next write lands at 80 and bytes 40 to 79
    // read as zeros.
    if (::ftruncate(m_hFile, static_cast<off_t>(dwNewLen)) != 0)
    {
        ThrowOsError(errno);
    }
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
    {
        return;
    }
    // EINVAL and EROFS mean the descriptor does not support syncing, as with a pipe, so there is
    // nothing to report.
    if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS)
    {
        ThrowOsError(errno);
    }
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
    {
        return;
    }
    const int result = ::close(m_hFile);
    // errno is saved at once, and the members are reset before anything is raised. The object
    // therefore counts as closed even when Close raises, and the destructor does not close the
    // same number again. The path is kept.
    const int error = errno;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    // On Linux the descriptor is already released when close reports EINTR; a retry could close a
    // file another thread has just opened under that number.
    if (result != 0 && error != EINTR)
    {
        ThrowOsError(error);
    }
}

void CFile::Abort()
{
    if (m_hFile != hFileNull)
    {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
    m_bCloseOnDelete = FALSE;
}

CString CFile::GetFileName() const
{
    const int slash = m_strFileName.ReverseFind('/');
    // Example: in "/tmp/a.txt" the last slash is at 4, so Mid(5) gives "a.txt". A path ending in a
    // slash gives an empty name.
    return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // Only the last extension goes: "a.tar.gz" becomes "a.tar". A dot at index 0 marks a hidden
    // file, not an extension, so ".profile" stays whole.
    return dot <= 0 ? name : name.Left(dot);
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    if (lpszFileName == nullptr || *lpszFileName == '\0')
    {
        return FALSE;
    }
    struct stat info
    {
    };
    if (::stat(lpszFileName, &info) != 0)
    {
        return FALSE;
    }
    // The error_code overload reports a failure, such as an unreadable current folder, without
    // throwing.
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(lpszFileName, error);
    if (error)
    {
        return FALSE;
    }
    full = full.lexically_normal();
    // "dir/" and "dir/." normalise to a trailing separator; the folder's own name decides whether it is hidden.
    if (!full.has_filename() && full.has_relative_path())
    {
        full = full.parent_path();
    }
    BYTE attribute = normal;
    if (S_ISDIR(info.st_mode))
    {
        attribute |= directory;
    }
    // Looks at the owner's write bit alone, whoever is asking; the caller's own rights may differ.
    if ((info.st_mode & S_IWUSR) == 0)
    {
        attribute |= readOnly;
    }
    // Example: "/home/u/.cfg/" was reduced to "/home/u/.cfg" above, so the name is ".cfg" and the
    // folder gets directory | hidden, 0x12. The root folder has an empty name and is not hidden.
    const std::string name = full.filename().string();
    if (!name.empty() && name[0] == '.')
    {
        attribute |= hidden;
    }
    // rStatus is first written here, after the last early return.
    rStatus.m_ctime = COleDateTime(static_cast<std::time_t>(info.st_ctime));
    rStatus.m_mtime = COleDateTime(static_cast<std::time_t>(info.st_mtime));
    rStatus.m_atime = COleDateTime(static_cast<std::time_t>(info.st_atime));
    rStatus.m_size = S_ISDIR(info.st_mode) ? 0 : static_cast<ULONGLONG>(info.st_size);
    rStatus.m_attribute = attribute;
    rStatus.m_szFullName = CString(full.string());
    return TRUE;
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    // On POSIX an existing file under the new name is replaced without notice, and a move to
    // another file system fails. The exception names the old path.
    if (std::rename(lpszOldName, lpszNewName) != 0)
    {
        AfxThrowFileException(CFileException::OsErrorToException(errno), errno, lpszOldName);
    }
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    // Removes the name only: a process that still has the file open can go on using it. Folders
    // are refused.
    if (::unlink(lpszFileName) != 0)
    {
        AfxThrowFileException(CFileException::OsErrorToException(errno), errno, lpszFileName);
    }
}
