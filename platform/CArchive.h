// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CString.h"
#include "platform/PlatformExport.h"
#include "platform/WinTypes.h"

#include <vector>

class CFile;

// Binary serialization over a CFile in the framework's byte layout: every value little-endian at its Windows width
// (BYTE 1, WORD/SHORT 2, LONG/DWORD/int/float 4, LONGLONG/ULONGLONG/double 8; bool 1 byte), counts and string
// lengths with the framework's escaping prefixes. Note that Linux `long` is 64 bits: archive LONG, not long.
// Writing to a loading archive raises CArchiveException readOnly, reading from a storing one writeOnly, reading
// past the end endOfFile.
class PLATFORM_API CArchive
{
public:
    enum Mode : UINT
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2,
        bNoByteSwap = 4
    };

    // The file is not owned and must outlive the archive. A storing archive buffers; Flush or Close writes.
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Flushes a storing archive unless bNoFlushOnDelete was given (errors are then swallowed: call Close).
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0 ? TRUE : FALSE; }
    BOOL IsStoring() const { return (m_nMode & load) == 0 ? TRUE : FALSE; }
    CFile* GetFile() const { return m_pFile; }

    // Bytes read; fewer than nMax only at the end of the data.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    // Flushes (storing) and detaches from the file; the file stays open.
    void Close();
    // Detaches without flushing and without raising.
    void Abort();

    // A count: a WORD, or 0xFFFF and a DWORD for 0xFFFF and more (0xFFFFFFFF and a QWORD beyond 32 bits).
    void WriteCount(ULONGLONG dwCount);
    ULONGLONG ReadCount();

    // A line of text, stored without a terminator; ReadString stops after a line feed (kept out of the result,
    // a carriage return before it as well). FALSE at the end of the data with nothing read.
    void WriteString(LPCTSTR lpsz);
    BOOL ReadString(CString& rString);

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(LONG l);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(LONGLONG dwdw);
    CArchive& operator<<(ULONGLONG dwdw);
    CArchive& operator<<(SHORT w);
    CArchive& operator<<(char ch);
    CArchive& operator<<(signed char ch);
    CArchive& operator<<(bool b);
    // Written as a CString; without it a literal would convert to bool.
    CArchive& operator<<(LPCSTR psz);

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(LONGLONG& dwdw);
    CArchive& operator>>(ULONGLONG& dwdw);
    CArchive& operator>>(SHORT& w);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(signed char& ch);
    CArchive& operator>>(bool& b);

    CString m_strFileName;

private:
    void CheckStoring() const;
    void CheckLoading() const;
    void ReadExact(void* lpBuf, UINT n);
    void FillBuffer();

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<unsigned char> m_buffer;
    std::size_t m_nBufferPos = 0;
    std::size_t m_nBufferEnd = 0;
};

// The framework's string layout: the length in bytes as a BYTE; 0xFF and a WORD from 255; 0xFF, 0xFFFF and a DWORD
// from 0xFFFE (then 0xFFFFFFFF and a QWORD beyond 32 bits), followed by the UTF-8 bytes. Loading also accepts the
// framework's UTF-16 form (0xFF, 0xFFFE, then the prefix counting UTF-16 units) and converts it to UTF-8.
PLATFORM_API CArchive& operator<<(CArchive& ar, const CString& str);
PLATFORM_API CArchive& operator>>(CArchive& ar, CString& str);
