// SPDX-License-Identifier: MIT
#include "xml/CsGZIP.h"

#include "xml/detail/CsReplaceFile.h"

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace
{
// RFC 1952 2.3: ID1 ID2, CM 8 (deflate), no flags, no modification time, XFL 0, OS 11 as the member
// has always been written by this library.
constexpr std::array<unsigned char, 10> kHeader{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 11};

// Writes the low byte first, whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01. The CRC and the length in the gzip trailer both need this form.
void AppendLittleEndian(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

// A raw deflate stream (window bits -15) that appends its output to a vector, so that the gzip header
// and trailer are ours.
class Deflater
{
public:
    Deflater() { m_iResult = deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY); }
    ~Deflater()
    {
        if (m_iResult != Z_STREAM_ERROR && m_bStarted)
        {
            deflateEnd(&m_stream);
        }
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Call this once, right after construction and before Feed. It reads the result of
    // deflateInit2, which Feed overwrites, and it sets the flag that lets the destructor release
    // the stream.
    bool Started()
    {
        m_bStarted = m_iResult == Z_OK;
        return m_bStarted;
    }
    int GetResult() const { return m_iResult; }

    // Feeds bytes (finish: the last ones) and appends what deflate produces; false on a zlib error.
    bool Feed(const unsigned char* data, std::size_t size, bool finish, std::vector<unsigned char>& out)
    {
        std::array<unsigned char, 4096> work{};
        // next_in is not const in zlib's default declaration, but deflate only reads the input.
        m_stream.next_in = const_cast<unsigned char*>(data);
        // zlib counts input in a uInt, so one call must stay within that range; the callers pass
        // at most an int length or a 64 KiB block.
        m_stream.avail_in = static_cast<uInt>(size);
        do
        {
            m_stream.next_out = work.data();
            m_stream.avail_out = static_cast<uInt>(work.size());
            m_iResult = deflate(&m_stream, finish ? Z_FINISH : Z_NO_FLUSH);
            if (m_iResult == Z_STREAM_ERROR)
            {
                return false;
            }
            // A full work buffer means more output may be waiting. With 10000 bytes pending, the
            // passes yield 4096, 4096 and 1808 bytes; the last leaves 2288 free and ends the loop.
            // When finishing, the loop also runs on until deflate reports the end of the stream.
            out.insert(out.end(), work.data(), work.data() + (work.size() - m_stream.avail_out));
        } while (m_stream.avail_out == 0 || (finish && m_iResult != Z_STREAM_END));
        return !finish || m_iResult == Z_STREAM_END;
    }

private:
    // Zeroed before deflateInit2 runs in the constructor; the null allocator fields make zlib use
    // its own.
    z_stream m_stream{};
    int m_iResult = Z_OK;
    bool m_bStarted = false;
};
} // namespace

// Returns 1 or 0. The old result is cleared first and the new one stored only when complete, so a
// failure leaves m_lstData empty. After success the zlib result is Z_STREAM_END, not Z_OK.
int CsGZIP::Compress(const void* data, int length)
{
    m_lstData.clear();
    // Null data is accepted with length 0 and gives a valid gzip member with empty content.
    if (length < 0 || (data == nullptr && length > 0))
    {
        return 0;
    }
    Deflater deflater;
    if (!deflater.Started())
    {
        m_iZlibResult = deflater.GetResult();
        return 0;
    }
    std::vector<unsigned char> out(kHeader.begin(), kHeader.end());
    const auto* bytes = static_cast<const unsigned char*>(data);
    const bool ok = deflater.Feed(bytes, static_cast<std::size_t>(length), true, out);
    m_iZlibResult = deflater.GetResult();
    if (!ok)
    {
        return 0;
    }
    // The CRC covers the uncompressed bytes, and the trailer order is fixed: CRC first, then
    // length.
    AppendLittleEndian(out, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(length))));
    AppendLittleEndian(out, static_cast<std::uint32_t>(length));
    m_lstData = std::move(out);
    return 1;
}

int CsGZIP::Compress(const CString& text)
{
    return Compress(text.GetString(), text.GetLength());
}

// The compressed bytes stay in m_lstData even when writing the file fails.
int CsGZIP::CompressToFile(const void* data, int length, const CString& path)
{
    if (!Compress(data, length))
    {
        return 0;
    }
    CsReplaceFile file(path.GetString());
    return file.Write(reinterpret_cast<const char*>(m_lstData.data()), m_lstData.size()) && file.Commit() ? 1 : 0;
}

int CsGZIP::CompressToFile(const CString& text, const CString& path)
{
    return CompressToFile(text.GetString(), text.GetLength(), path);
}

// Streams the file block by block, so memory use does not grow with its size. Unlike Compress, it
// leaves m_lstData and m_iZlibResult alone.
int CsGZIP::CompressFile(const CString& sourcePath, const CString& targetPath)
{
    const int fd = open(sourcePath.GetString(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return 0;
    }
    struct Closer
    {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    Deflater deflater;
    if (!deflater.Started())
    {
        return 0;
    }
    CsReplaceFile file(targetPath.GetString());
    std::vector<unsigned char> out(kHeader.begin(), kHeader.end());
    std::vector<unsigned char> block(65536);
    uLong crc = crc32(0, nullptr, 0);
    std::uint64_t total = 0;
    for (;;)
    {
        ssize_t n = read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            return 0;
        }
        // Only a read of 0 bytes marks the end; a short read does not. That last empty block
        // finishes the stream, so an empty source also gives a complete member.
        const bool last = n == 0;
        crc = crc32(crc, block.data(), static_cast<uInt>(n));
        total += static_cast<std::uint64_t>(n);
        // On the first pass out already holds the header, which is therefore written ahead of the
        // first compressed bytes.
        if (!deflater.Feed(block.data(), static_cast<std::size_t>(n), last, out) ||
            !file.Write(reinterpret_cast<const char*>(out.data()), out.size()))
        {
            return 0;
        }
        // Without this, the next pass would write the same bytes again.
        out.clear();
        if (last)
        {
            break;
        }
    }
    // ISIZE is the length modulo 2^32 (RFC 1952 2.3.1).
    AppendLittleEndian(out, static_cast<std::uint32_t>(crc));
    // The cast performs the modulo: a source of 5368709120 bytes (5 GiB) is recorded as
    // 1073741824.
    AppendLittleEndian(out, static_cast<std::uint32_t>(total));
    return file.Write(reinterpret_cast<const char*>(out.data()), out.size()) && file.Commit() ? 1 : 0;
}
