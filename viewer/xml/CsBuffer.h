// SPDX-License-Identifier: MIT
#pragma once

#include "platform/CArray.h"
#include "platform/CString.h"

#include <iosfwd>
#include <vector>

namespace CsXml
{
// An in-memory byte stream with a read/write position: what loads read from and saves write into.
class CsByteStream
{
public:
    // Bytes read, at most size; 0 at the end.
    std::size_t Read(void* data, std::size_t size);
    void Write(const void* data, std::size_t size);
    void Rewind() { m_iPosition = 0; }
    unsigned long long GetSize() const { return m_lstBytes.size(); }
    const std::vector<BYTE>& GetBytes() const { return m_lstBytes; }

private:
    std::vector<BYTE> m_lstBytes;
    std::size_t m_iPosition = 0;
};

// The other side of a load or a save: a byte area that is filled from a stream or copied into one.
// No buffer owns its target, which must outlive it.
class CsBuffer
{
public:
    virtual ~CsBuffer() = default;
    // Takes the stream's whole content; code 65 for a stream of 2 GiB or more.
    virtual void ReadFromStream(CsByteStream& stream);
    // Writes the buffer's bytes into the stream and rewinds it.
    virtual void WriteToStream(CsByteStream& stream);
    // Size 0: the current bytes (null when there is nothing to read); above 0: a writable area of exactly
    // that many bytes (null when the buffer cannot be written).
    virtual BYTE* GetData(int size) = 0;
    // Ends a write to the area or a read of it.
    virtual void Commit() = 0;
    // Code 65 for a size of 2 GiB or more, which an int cannot give: never a cut or negative size.
    virtual int GetSize() = 0;
};

// Over a text. Unlike a C string the text keeps every byte written into it, zero bytes included (a
// UTF-16 save is not cut at its first zero byte).
class CsCStringBuffer : public CsBuffer
{
public:
    explicit CsCStringBuffer(CString& text) : m_pText(&text) {}
    BYTE* GetData(int size) override;
    void Commit() override;
    int GetSize() override;

private:
    CString* m_pText;
    int m_iWritten = -1;
};

// Over a byte array.
class CsCByteArrayBuffer : public CsBuffer
{
public:
    explicit CsCByteArrayBuffer(CByteArray& bytes) : m_pBytes(&bytes) {}
    BYTE* GetData(int size) override;
    void Commit() override {}
    int GetSize() override;

private:
    CByteArray* m_pBytes;
};

// Over an input stream: the bytes from its current position to its end; cannot be written.
class CsInputStreamBuffer : public CsBuffer
{
public:
    explicit CsInputStreamBuffer(std::istream& stream) : m_pStream(&stream) {}
    BYTE* GetData(int size) override;
    void Commit() override {}
    int GetSize() override;

private:
    std::istream* m_pStream;
    std::vector<BYTE> m_lstBytes;
};

// Over an output stream: the bytes go to the stream in one write at Commit; cannot be read.
class CsOutputStreamBuffer : public CsBuffer
{
public:
    explicit CsOutputStreamBuffer(std::ostream& stream) : m_pStream(&stream) {}
    BYTE* GetData(int size) override;
    void Commit() override;
    int GetSize() override;

private:
    std::ostream* m_pStream;
    std::vector<BYTE> m_lstBytes;
};
} // namespace CsXml
