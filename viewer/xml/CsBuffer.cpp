// SPDX-License-Identifier: MIT
#include "viewer/xml/CsBuffer.h"

#include "viewer/xml/detail/CsXmlLib.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

namespace CsXml
{
namespace
{
// Buffers give their sizes as int: a size beyond it is refused (code 65) instead of being cut or turned
// negative.
int CheckedSize(std::size_t size)
{
    if (size > static_cast<std::size_t>(INT32_MAX))
    {
        detail::ThrowCode(65);
    }
    return static_cast<int>(size);
}
} // namespace

std::size_t CsByteStream::Read(void* data, std::size_t size)
{
    // The inner min keeps the subtraction from wrapping below zero. With 10 bytes and the position
    // at 8, a request for 1024 gives 2.
    const std::size_t count = std::min(size, m_lstBytes.size() - std::min(m_iPosition, m_lstBytes.size()));
    if (count > 0)
    {
        std::memcpy(data, m_lstBytes.data() + m_iPosition, count);
        m_iPosition += count;
    }
    return count;
}

void CsByteStream::Write(const void* data, std::size_t size)
{
    // Bytes inside the current size are overwritten in place and only the part beyond it grows the
    // vector: 4 bytes written at position 8 of 10 give a size of 12.
    if (m_iPosition + size > m_lstBytes.size())
    {
        m_lstBytes.resize(m_iPosition + size);
    }
    // An empty vector or an empty source may give a null pointer, which memcpy must not receive
    // even for zero bytes.
    if (size > 0)
    {
        std::memcpy(m_lstBytes.data() + m_iPosition, data, size);
    }
    m_iPosition += size;
}

void CsBuffer::ReadFromStream(CsByteStream& stream)
{
    const unsigned long long size = stream.GetSize();
    // The check has to come before the cast to int below, which would otherwise turn a large size
    // negative.
    if ((size >> 32) != 0 || size > static_cast<unsigned long long>(INT32_MAX))
    {
        detail::ThrowCode(65);
    }
    BYTE* area = GetData(static_cast<int>(size));
    if (area != nullptr)
    {
        stream.Rewind();
        std::size_t copied = 0;
        // Pieces of at most 1024 bytes until a read delivers nothing.
        for (;;)
        {
            const std::size_t read = stream.Read(area + copied, std::min<std::size_t>(1024, size - copied));
            if (read == 0)
            {
                break;
            }
            copied += read;
        }
    }
    Commit();
}

void CsBuffer::WriteToStream(CsByteStream& stream)
{
    // GetData must run before GetSize: an input stream buffer collects its bytes only in this
    // call, and a text buffer notes here the length that Commit hands back.
    BYTE* area = GetData(0);
    if (area != nullptr)
    {
        stream.Write(area, static_cast<std::size_t>(GetSize()));
        stream.Rewind();
    }
    Commit();
}

BYTE* CsCStringBuffer::GetData(int size)
{
    if (size <= 0)
    {
        // Noting the present length lets Commit close a plain read without shortening a text that
        // contains zero bytes.
        m_iWritten = m_pText->GetLength();
        return reinterpret_cast<BYTE*>(m_pText->GetBuffer());
    }
    m_iWritten = size;
    return reinterpret_cast<BYTE*>(m_pText->GetBufferSetLength(size));
}

void CsCStringBuffer::Commit()
{
    // The text keeps exactly the bytes it held or was given, zero bytes included.
    m_pText->ReleaseBuffer(m_iWritten);
    m_iWritten = -1;
}

int CsCStringBuffer::GetSize()
{
    return m_pText->GetLength();
}

BYTE* CsCByteArrayBuffer::GetData(int size)
{
    if (size > 0)
    {
        m_pBytes->SetSize(size);
    }
    // An empty array gives null, which WriteToStream takes as nothing to write.
    return m_pBytes->GetSize() > 0 ? m_pBytes->GetData() : nullptr;
}

int CsCByteArrayBuffer::GetSize()
{
    return CheckedSize(static_cast<std::size_t>(m_pBytes->GetSize()));
}

BYTE* CsInputStreamBuffer::GetData(int size)
{
    if (size > 0)
    {
        return nullptr;
    }
    // Each call starts afresh from the stream's current position. A second call finds the stream
    // drained, so it drops the earlier bytes and gives null.
    m_lstBytes.clear();
    // Read in pieces up to the largest size a buffer can give, and refused beyond it.
    char piece[65536];
    while (*m_pStream)
    {
        m_pStream->read(piece, sizeof(piece));
        // The last, short read puts the stream into a failed state but still delivers bytes, so
        // the count decides here and the loop condition ends the loop one turn later.
        const std::streamsize got = m_pStream->gcount();
        if (got <= 0)
        {
            break;
        }
        // Tested before the insert, so the collected size stays within what GetSize can return.
        if (m_lstBytes.size() + static_cast<std::size_t>(got) > static_cast<std::size_t>(INT32_MAX))
        {
            m_lstBytes.clear();
            detail::ThrowCode(65);
        }
        m_lstBytes.insert(m_lstBytes.end(), piece, piece + got);
    }
    return m_lstBytes.empty() ? nullptr : m_lstBytes.data();
}

int CsInputStreamBuffer::GetSize()
{
    return CheckedSize(m_lstBytes.size());
}

BYTE* CsOutputStreamBuffer::GetData(int size)
{
    if (size <= 0)
    {
        return nullptr;
    }
    // The area is only memory at this point; the stream sees nothing until Commit.
    m_lstBytes.assign(static_cast<std::size_t>(size), 0);
    return m_lstBytes.data();
}

void CsOutputStreamBuffer::Commit()
{
    // The bytes stay in place after the write, so a further Commit would send them again.
    if (!m_lstBytes.empty())
    {
        m_pStream->write(reinterpret_cast<const char*>(m_lstBytes.data()),
                         static_cast<std::streamsize>(m_lstBytes.size()));
    }
}

int CsOutputStreamBuffer::GetSize()
{
    return CheckedSize(m_lstBytes.size());
}
} // namespace CsXml
