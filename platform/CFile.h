// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CObject.h"
#include "platform/COleDateTime.h"
#include "platform/CString.h"
#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

class CFileException;

// What CFile::GetStatus reports about a file or folder. The times are local times in whole seconds; the file
// system keeps no creation time, so m_ctime is the last status change. m_szFullName is the absolute path with
// "." and ".." resolved by name (symbolic links are kept), of any length.
struct PLATFORM_API CFileStatus
{
    COleDateTime m_ctime;
    COleDateTime m_mtime;
    COleDateTime m_atime;
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;
    CString m_szFullName;
};

// A binary file over a POSIX file descriptor. Paths are POSIX paths in UTF-8. The share modes are accepted and
// ignored: POSIX has no mandatory sharing locks.
class PLATFORM_API CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000
    };

    enum SeekPosition : UINT
    {
        begin = 0,
        current = 1,
        end = 2
    };

    // Bits of CFileStatus::m_attribute. Read-only means the owner may not write; hidden means the name starts
    // with "."; the other bits are never set here.
    enum Attribute : BYTE
    {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20
    };

    static constexpr int hFileNull = -1;

    CFile();
    // Raises CFileException when the file cannot be opened.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the cause in *pError when given; never raises.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    // Bytes read; fewer than nCount only at the end of the file. Raises CFileException on a read error.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all nCount bytes or raises CFileException (diskFull, accessDenied ...).
    virtual void Write(const void* lpBuf, UINT nCount);
    // The new position from the start. Raises CFileException (badSeek) for a position before the start.
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin();
    ULONGLONG SeekToEnd();
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual void Flush();
    // Raises CFileException when closing reports an error (data not written).
    virtual void Close();
    // Closes without raising.
    virtual void Abort();

    CString GetFilePath() const { return m_strFileName; }
    // The last component of the path.
    CString GetFileName() const;
    // The file name without its extension.
    CString GetFileTitle() const;

    // FALSE, with rStatus untouched, when the path cannot be queried (missing, empty, not reachable); never
    // raises. Symbolic links are followed.
    static BOOL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
    static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void Remove(LPCTSTR lpszFileName);

    int m_hFile;

protected:
    [[noreturn]] void ThrowOsError(int error) const;

    CString m_strFileName;
    BOOL m_bCloseOnDelete;
};
