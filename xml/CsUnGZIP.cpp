// SPDX-License-Identifier: MIT
#include "xml/CsUnGZIP.h"

#include "xml/detail/CsReplaceFile.h"

#include <zlib.h>

#include <array>
#include <climits>

namespace
{
// Inflates a gzip buffer held in memory, block by block, into a local vector that replaces the
// object's output only once the whole input is accounted for. Input without the gzip magic takes a
// shorter path and is copied under the same limit. DecompressToFile runs Decompress first and then
// writes what it left in the object. This guard calls inflateEnd on whichever return is taken, but
// only after inflateInit2 has succeeded.
struct InflateStream
{
    z_stream stream{};
    bool bStarted = false;
    ~InflateStream()
    {
        if (bStarted)
        {
            inflateEnd(&stream);
        }
    }
};

bool HasGzipMagic(const unsigned char* data, std::size_t size)
{
    return size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}
} // namespace

int CsUnGZIP::Decompress(const void* data, int length)
{
    // Starts from the empty state, one zero byte, so a failure below leaves GetLength at 0 and
    // nothing from an earlier call.
    m_lstData.assign(1, 0);
    m_bTransparent = false;
    m_eStatus = stOk;
    if (data == nullptr || length < 0)
    {
        m_eStatus = stNoInput;
        return 0;
    }
    const auto* input = static_cast<const unsigned char*>(data);
    const auto size = static_cast<std::size_t>(length);
    std::vector<unsigned char> out;
    if (!HasGzipMagic(input, size))
    {
        // Not gzip: taken as it is, within the same limit.
        if (size > m_nMaxOutput)
        {
            m_eStatus = stTooLarge;
            return 0;
        }
        m_bTransparent = true;
        m_lstData.assign(input, input + size);
        m_lstData.push_back(0);
        return 1;
    }

    InflateStream inflater;
    // 16 + 15 window bits: zlib reads the gzip header and checks the CRC-32 and the length itself
    // (RFC 1952 2.3.1), so a damaged or altered member is an error and never partial success.
    if (inflateInit2(&inflater.stream, 16 + MAX_WBITS) != Z_OK)
    {
        m_eStatus = stDamaged;
        return 0;
    }
    inflater.bStarted = true;
    std::array<unsigned char, 16384> work{};
    std::size_t position = 0;
    for (;;)
    {
        inflater.stream.next_in = const_cast<unsigned char*>(input + position);
        const std::size_t remaining = size - position;
        inflater.stream.avail_in = static_cast<uInt>(remaining > UINT_MAX ? UINT_MAX : remaining);
        const uInt offered = inflater.stream.avail_in;
        int result = Z_OK;
        // A full work buffer can mean that zlib still holds output, so inflate runs again even
        // with no input left. Z_BUF_ERROR from such a call is not damage; it just ends this loop.
        do
        {
            inflater.stream.next_out = work.data();
            inflater.stream.avail_out = static_cast<uInt>(work.size());
            result = inflate(&inflater.stream, Z_NO_FLUSH);
            if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            {
                m_eStatus = stDamaged;
                return 0;
            }
            const std::size_t produced = work.size() - inflater.stream.avail_out;
            // Tested before the insert, so out never grows past the limit: with a limit of 20000,
            // a first block of 16384 fits and a second full one, making 32768, is refused.
            if (out.size() + produced > m_nMaxOutput)
            {
                m_eStatus = stTooLarge;
                return 0;
            }
            out.insert(out.end(), work.data(), work.data() + produced);
        } while (result != Z_STREAM_END && (inflater.stream.avail_out == 0 || inflater.stream.avail_in > 0));
        // Advances by what zlib consumed: if 100 bytes were offered and the member ended with 40
        // unread, position becomes 60 and the next member must start there.
        position += offered - inflater.stream.avail_in;
        if (result != Z_STREAM_END)
        {
            if (position < size)
            {
                continue;
            }
            m_eStatus = stTruncated;
            return 0;
        }
        if (position == size)
        {
            break;
        }
        // Concatenated members are decoded one after the other (RFC 1952 2.2); anything else after a
        // member is damage.
        if (!HasGzipMagic(input + position, size - position))
        {
            m_eStatus = stDamaged;
            return 0;
        }
        // Keeps the window setting of inflateInit2, so the next round expects a gzip header again.
        inflateReset(&inflater.stream);
    }
    out.push_back(0);
    m_lstData = std::move(out);
    return 1;
}

int CsUnGZIP::DecompressToFile(const void* data, int length, const CString& path)
{
    if (!Decompress(data, length))
    {
        return 0;
    }
    CsReplaceFile file(path.GetString());
    // A failed write or commit also gives 0, but the status then stays stOk.
    return file.Write(reinterpret_cast<const char*>(GetData()), static_cast<std::size_t>(GetLength())) && file.Commit()
               ? 1
               : 0;
}
