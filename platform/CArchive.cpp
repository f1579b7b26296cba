// SPDX-License-Identifier: MIT
#include "platform/CArchive.h"

#include "platform/CException.h"
#include "platform/CFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

// Buffers typed binary values between memory and a CFile, in one direction per archive as fixed by
// the mode. The insertion operators pass through Write into m_buffer, which Flush empties to the
// file; the extraction operators pass through ReadExact and Read, which refill the same buffer
// from the file. When storing, m_nBufferEnd counts the bytes waiting to be written; when loading,
// the bytes between m_nBufferPos and m_nBufferEnd are read but not yet consumed. Values are copied
// as they lie in memory, so the format depends on the host byte order asserted here. Close or
// Abort detaches the file, after which reads and writes raise an archive exception.
static_assert(std::endian::native == std::endian::little, "the archive layout is written for little-endian hosts");

// A buffer size below 128, negative ones included, becomes 128, so the buffer is never empty.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* /*lpBuf*/)
    : m_pFile(pFile), m_nMode(nMode), m_buffer(static_cast<std::size_t>(std::max(nBufSize, 128)))
{
    if (pFile == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    m_strFileName = pFile->GetFilePath();
}

CArchive::~CArchive()
{
    if (m_pFile != nullptr && IsStoring() && (m_nMode & bNoFlushOnDelete) == 0)
    {
        // An exception leaving a destructor would end the program, so the failure is dropped here
        // and its heap object released. A loading archive is not flushed on this path, so its file
        // stays wherever the last buffered read left it.
        try
        {
            Flush();
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
}

void CArchive::CheckStoring() const
{
    // The mode is tested before the file, so writing to a loading archive reports readOnly even
    // after Close; a detached storing archive reports genericException.
    if (!IsStoring())
    {
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    }
    if (m_pFile == nullptr)
    {
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    }
}

void CArchive::CheckLoading() const
{
    if (!IsLoading())
    {
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    }
    if (m_pFile == nullptr)
    {
        AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
    }
}

void CArchive::FillBuffer()
{
    // Overwrites the whole buffer, so it may run only once everything in it has been consumed. An
    // m_nBufferEnd of 0 afterwards tells Read that the data has ended.
    m_nBufferPos = 0;
    m_nBufferEnd = m_pFile->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    if (nMax == 0)
    {
        return 0;
    }
    if (lpBuf == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    auto* out = static_cast<unsigned char*>(lpBuf);
    UINT total = 0;
    while (total < nMax)
    {
        if (m_nBufferPos == m_nBufferEnd)
        {
            // Buffered bytes are handed out before this test is reached, which keeps the order.
            // With a 4096-byte buffer holding 100 unread bytes, a request for 5000 first copies
            // those 100, then reads the other 4900 directly.
            if (nMax - total >= m_buffer.size())
            {
                // Large reads go straight to the caller's memory.
                const UINT n = m_pFile->Read(out + total, nMax - total);
                total += n;
                break;
            }
            FillBuffer();
            if (m_nBufferEnd == 0)
            {
                break;
            }
        }
        const std::size_t n = std::min<std::size_t>(nMax - total, m_nBufferEnd - m_nBufferPos);
        std::memcpy(out + total, m_buffer.data() + m_nBufferPos, n);
        m_nBufferPos += n;
        total += static_cast<UINT>(n);
    }
    return total;
}

void CArchive::ReadExact(void* lpBuf, UINT n)
{
    // Turns a short read into endOfFile, so the extraction operators never return a partly filled
    // value as if it were complete.
    if (Read(lpBuf, n) != n)
    {
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
    }
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    if (nMax == 0)
    {
        return;
    }
    if (lpBuf == nullptr)
    {
        AfxThrowInvalidArgException();
    }
    // Data that exactly fills the buffer stays in it. With 4000 of 4096 bytes used, writing 200
    // flushes the 4000 and then buffers the 200; writing 5000 flushes first and then goes straight
    // to the file, so earlier bytes keep their place ahead of it.
    if (m_nBufferEnd + nMax > m_buffer.size())
    {
        Flush();
        if (nMax >= m_buffer.size())
        {
            m_pFile->Write(lpBuf, nMax);
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_nBufferEnd, lpBuf, nMax);
    m_nBufferEnd += nMax;
}

void CArchive::Flush()
{
    if (m_pFile == nullptr)
    {
        return;
    }
    if (IsStoring())
    {
        if (m_nBufferEnd > 0)
        {
            const auto n = static_cast<UINT>(m_nBufferEnd);
            // Cleared before the write, so if the write raises, a later Flush, such as the
            // destructor's, does not send the same bytes again.
            m_nBufferEnd = 0;
            m_pFile->Write(m_buffer.data(), n);
        }
    }
    else if (m_nBufferPos != m_nBufferEnd)
    {
        // Hand the unread part back, so that the file position is where the archive stopped reading.
        m_pFile->Seek(-static_cast<LONGLONG>(m_nBufferEnd - m_nBufferPos), 1);
        m_nBufferPos = m_nBufferEnd = 0;
    }
}

void CArchive::Close()
{
    // Must come before the detach, because Flush does nothing without a file. If it raises, the
    // archive stays attached.
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    m_nBufferPos = m_nBufferEnd = 0;
}

void CArchive::WriteCount(ULONGLONG dwCount)
{
    // 0xFFFF itself must take the longer form, since as a WORD it is the escape mark. A count of
    // 65534 takes 2 bytes; 65535 takes 6, the mark and then a DWORD.
    if (dwCount < 0xFFFF)
    {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (dwCount < 0xFFFFFFFFull)
    {
        *this << static_cast<DWORD>(dwCount);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFFu);
    *this << dwCount;
}

ULONGLONG CArchive::ReadCount()
{
    // Mirrors WriteCount: each all-ones value means that the next wider field holds the count.
    WORD w = 0;
    *this >> w;
    if (w != 0xFFFF)
    {
        return w;
    }
    DWORD dw = 0;
    *this >> dw;
    if (dw != 0xFFFFFFFFu)
    {
        return dw;
    }
    ULONGLONG qw = 0;
    *this >> qw;
    return qw;
}

void CArchive::WriteString(LPCTSTR lpsz)
{
    if (lpsz != nullptr)
    {
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
    }
}

BOOL CArchive::ReadString(CString& rString)
{
    CheckLoading();
    std::string line;
    // Tells an empty line from the end of the data: "a\r\n\nb" yields "a", "" and "b" with TRUE,
    // then an empty string with FALSE.
    bool any = false;
    char ch = 0;
    while (Read(&ch, 1) == 1)
    {
        any = true;
        if (ch == '\n')
        {
            break;
        }
        line += ch;
    }
    if (!line.empty() && line.back() == '\r')
    {
        line.pop_back();
    }
    rString = CString(line);
    return any ? TRUE : FALSE;
}

namespace
{
template <typename T> void Put(CArchive& ar, T value)
{
    ar.Write(&value, sizeof(value));
}
} // namespace

// clang-format off
CArchive& CArchive::operator<<(BYTE by) { CheckStoring(); Put(*this, by); return *this; }
CArchive& CArchive::operator<<(WORD w) { CheckStoring(); Put(*this, w); return *this; }
CArchive& CArchive::operator<<(LONG l) { CheckStoring(); Put(*this, l); return *this; }
CArchive& CArchive::operator<<(DWORD dw) { CheckStoring(); Put(*this, dw); return *this; }
CArchive& CArchive::operator<<(float f) { CheckStoring(); Put(*this, f); return *this; }
CArchive& CArchive::operator<<(double d) { CheckStoring(); Put(*this, d); return *this; }
CArchive& CArchive::operator<<(LONGLONG dwdw) { CheckStoring(); Put(*this, dwdw); return *this; }
CArchive& CArchive::operator<<(ULONGLONG dwdw) { CheckStoring(); Put(*this, dwdw); return *this; }
CArchive& CArchive::operator<<(SHORT w) { CheckStoring(); Put(*this, w); return *this; }
CArchive& CArchive::operator<<(char ch) { CheckStoring(); Put(*this, ch); return *this; }
CArchive& CArchive::operator<<(signed char ch) { CheckStoring(); Put(*this, ch); return *this; }
// Stored as a BYTE of 1 or 0, so the file does not depend on how the compiler represents bool.
CArchive& CArchive::operator<<(bool b) { CheckStoring(); Put(*this, static_cast<BYTE>(b ? 1 : 0)); return *this; }
CArchive& CArchive::operator>>(BYTE& by) { CheckLoading(); ReadExact(&by, sizeof(by)); return *this; }
CArchive& CArchive::operator>>(WORD& w) { CheckLoading(); ReadExact(&w, sizeof(w)); return *this; }
CArchive& CArchive::operator>>(LONG& l) { CheckLoading(); ReadExact(&l, sizeof(l)); return *this; }
CArchive& CArchive::operator>>(DWORD& dw) { CheckLoading(); ReadExact(&dw, sizeof(dw)); return *this; }
CArchive& CArchive::operator>>(float& f) { CheckLoading(); ReadExact(&f, sizeof(f)); return *this; }
CArchive& CArchive::operator>>(double& d) { CheckLoading(); ReadExact(&d, sizeof(d)); return *this; }
CArchive& CArchive::operator>>(LONGLONG& dwdw) { CheckLoading(); ReadExact(&dwdw, sizeof(dwdw)); return *this; }
CArchive& CArchive::operator>>(ULONGLONG& dwdw) { CheckLoading(); ReadExact(&dwdw, sizeof(dwdw)); return *this; }
CArchive& CArchive::operator>>(SHORT& w) { CheckLoading(); ReadExact(&w, sizeof(w)); return *this; }
CArchive& CArchive::operator>>(char& ch) { CheckLoading(); ReadExact(&ch, sizeof(ch)); return *this; }
CArchive& CArchive::operator>>(signed char& ch) { CheckLoading(); ReadExact(&ch, sizeof(ch)); return *this; }
// clang-format on

CArchive& CArchive::operator>>(bool& b)
{
    // Read through a BYTE because a bool may not hold arbitrary bit patterns; every nonzero byte
    // counts as true.
    BYTE by = 0;
    *this >> by;
    b = by != 0;
    return *this;
}

CArchive& CArchive::operator<<(LPCSTR psz)
{
    // Adds a length prefix, unlike WriteString. The global qualifier is needed because the member
    // operators would otherwise hide the CString one.
    return ::operator<<(*this, CString(psz));
}

namespace
{
// The length prefix of a string; `unicode` is set when the framework's UTF-16 marker precedes it.
ULONGLONG ReadStringLength(CArchive& ar, bool& unicode)
{
    unicode = false;
    for (;;)
    {
        BYTE by = 0;
        ar >> by;
        if (by < 0xFF)
        {
            return by;
        }
        WORD w = 0;
        ar >> w;
        // The marker carries no length, so the loop starts again to read the real prefix. The
        // bytes FF FE FF 05 mean five UTF-16 units, which the caller reads as ten bytes.
        if (w == 0xFFFE)
        {
            unicode = true;
            continue;
        }
        if (w < 0xFFFF)
        {
            return w;
        }
        DWORD dw = 0;
        ar >> dw;
        if (dw < 0xFFFFFFFFu)
        {
            return dw;
        }
        ULONGLONG qw = 0;
        ar >> qw;
        return qw;
    }
}
} // namespace

CArchive& operator<<(CArchive& ar, const CString& str)
{
    const auto length = static_cast<ULONGLONG>(str.GetLength());
    // The limits leave the escape values free: 0xFF announces a WORD, and 0xFFFE in that WORD is
    // the UTF-16 marker. A length of 300 is stored as 0xFF and 0x012C, while 65534 already needs
    // 0xFF, 0xFFFF and a DWORD.
    if (length < 0xFF)
    {
        ar << static_cast<BYTE>(length);
    }
    else if (length < 0xFFFE)
    {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    }
    else
    {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF);
        if (length < 0xFFFFFFFFull)
        {
            ar << static_cast<DWORD>(length);
        }
        else
        {
            ar << static_cast<DWORD>(0xFFFFFFFFu) << length;
        }
    }
    ar.Write(str.GetString(), static_cast<UINT>(length));
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& str)
{
    bool unicode = false;
    const ULONGLONG length = ReadStringLength(ar, unicode);
    // A corrupt prefix must not make us allocate gigabytes before the data runs out: read in bounded chunks.
    constexpr ULONGLONG kChunk = 1 << 16;
    const ULONGLONG bytes = unicode ? length * 2 : length;
    if (bytes > static_cast<ULONGLONG>(std::numeric_limits<int>::max()))
    {
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    }
    std::string data;
    for (ULONGLONG done = 0; done < bytes;)
    {
        // 150000 bytes arrive as 65536, 65536 and 18928. The string grows only after the previous
        // chunk was read in full, and str is assigned last, so a truncated archive leaves it
        // unchanged.
        const auto n = static_cast<UINT>(std::min(kChunk, bytes - done));
        data.resize(static_cast<std::size_t>(done + n));
        if (ar.Read(data.data() + done, n) != n)
        {
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        }
        done += n;
    }
    if (unicode)
    {
        std::u16string wide(static_cast<std::size_t>(length), u'\0');
        // Copied as bytes because the char data cannot be addressed as char16_t; the units already
        // have the host's byte order.
        std::memcpy(wide.data(), data.data(), data.size());
        str = CString(PlatformUtf16ToUtf8(wide));
    }
    else
    {
        str = CString(data);
    }
    return ar;
}
