// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

class CFileException;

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

    static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void Remove(LPCTSTR lpszFileName);

    int m_hFile;

protected:
    [[noreturn]] void ThrowOsError(int error) const;

    CString m_strFileName;
    BOOL m_bCloseOnDelete;
};
