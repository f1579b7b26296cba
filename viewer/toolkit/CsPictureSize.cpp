// SPDX-License-Identifier: MIT
#include "viewer/toolkit/CsPictureSize.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <string_view>

namespace
{
std::uint64_t BigEndian(const unsigned char* p, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
    {
        value = (value << 8) | p[i];
    }
    return value;
}

std::uint64_t LittleEndian(const unsigned char* p, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
    {
        value = (value << 8) | p[i];
    }
    return value;
}

bool ReadBytes(std::istream& in, unsigned char* buffer, std::size_t size)
{
    return static_cast<bool>(in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size)));
}

// A JPEG's size from its frame header. The segments before it (EXIF with a thumbnail, ICC profiles, XMP) may take
// far more than a first block of the file, so the walk reads each segment's marker and length and skips its body,
// up to a bounded number of segments. FALSE when no frame header comes.
bool ReadJpegSize(std::istream& in, long long& width, long long& height)
{
    // A real file has a few dozen segments before its frame header; ICC profiles use at most 255.
    constexpr int MaxSegments = 4096;
    in.clear();
    in.seekg(2);
    for (int segment = 0; segment < MaxSegments; ++segment)
    {
        int byte = in.get();
        if (byte != 0xFF)
        {
            return false;
        }
        // Any number of fill bytes may come before a marker.
        int fill = 0;
        do
        {
            byte = in.get();
        } while (byte == 0xFF && ++fill < 64 * 1024);
        if (byte == std::char_traits<char>::eof() || byte == 0xFF)
        {
            return false;
        }
        const auto marker = static_cast<unsigned char>(byte);
        // Markers without a length: TEM and the restart markers.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
        {
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
        {
            // Another image start, the end or the scan before any frame header.
            return false;
        }
        std::array<unsigned char, 7> field{};
        if (!ReadBytes(in, field.data(), 2))
        {
            return false;
        }
        const std::uint64_t length = BigEndian(field.data(), 2);
        if (length < 2)
        {
            return false;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
        {
            // Precision, height, width.
            if (length < 7 || !ReadBytes(in, field.data(), 5))
            {
                return false;
            }
            height = static_cast<long long>(BigEndian(field.data() + 1, 2));
            width = static_cast<long long>(BigEndian(field.data() + 3, 2));
            return true;
        }
        if (!in.seekg(static_cast<std::streamoff>(length) - 2, std::ios::cur))
        {
            return false;
        }
    }
    return false;
}

// A TIFF's size from its first directory, the one wx's handler decodes (TIFF 6.0, section 2; BigTIFF has eight-byte
// counts and offsets). Only a width and a height given once each, as one SHORT or LONG (LONG8 in BigTIFF), count:
// libtiff reads other forms too, but a picture that gives them so is not worth the risk of reading them otherwise.
bool ReadTiffSize(std::istream& in, bool little, long long& width, long long& height)
{
    // libtiff refuses a directory of more entries as damaged.
    constexpr std::uint64_t MaxEntries = 4096;
    const auto value = [little](const unsigned char* p, int bytes)
    { return little ? LittleEndian(p, bytes) : BigEndian(p, bytes); };
    std::array<unsigned char, 20> field{};
    in.clear();
    in.seekg(2);
    if (!ReadBytes(in, field.data(), 2))
    {
        return false;
    }
    const std::uint64_t magic = value(field.data(), 2);
    if (magic != 42 && magic != 43)
    {
        return false;
    }
    const bool big = magic == 43;
    std::uint64_t directory = 0;
    if (big)
    {
        // Offset size 8, a zero, then the offset.
        if (!ReadBytes(in, field.data(), 12) || value(field.data(), 2) != 8 || value(field.data() + 2, 2) != 0)
        {
            return false;
        }
        directory = value(field.data() + 4, 8);
    }
    else
    {
        if (!ReadBytes(in, field.data(), 4))
        {
            return false;
        }
        directory = value(field.data(), 4);
    }
    if (directory > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max()) ||
        !in.seekg(static_cast<std::streamoff>(directory)))
    {
        return false;
    }
    const int countBytes = big ? 8 : 2;
    const int entryBytes = big ? 20 : 12;
    const int lengthBytes = big ? 8 : 4;
    if (!ReadBytes(in, field.data(), static_cast<std::size_t>(countBytes)))
    {
        return false;
    }
    const std::uint64_t entries = value(field.data(), countBytes);
    if (entries > MaxEntries)
    {
        return false;
    }
    width = -1;
    height = -1;
    for (std::uint64_t i = 0; i < entries; ++i)
    {
        if (!ReadBytes(in, field.data(), static_cast<std::size_t>(entryBytes)))
        {
            return false;
        }
        const std::uint64_t tag = value(field.data(), 2);
        if (tag != 256 && tag != 257)
        {
            continue;
        }
        long long& target = tag == 256 ? width : height;
        const std::uint64_t type = value(field.data() + 2, 2);
        const unsigned char* content = field.data() + 4 + lengthBytes;
        if (target != -1 || value(field.data() + 4, lengthBytes) != 1)
        {
            return false;
        }
        if (type == 3)
        {
            target = static_cast<long long>(value(content, 2));
        }
        else if (type == 4)
        {
            target = static_cast<long long>(value(content, 4));
        }
        else if (type == 16 && big)
        {
            const std::uint64_t wide = value(content, 8);
            target = wide > 0xFFFFFFFFu ? 0 : static_cast<long long>(wide);
        }
        else
        {
            return false;
        }
    }
    return width >= 0 && height >= 0;
}

// The bytes of a GIF as wx's decoder takes them from its stream: a byte at a time, or a block that may come short.
// At the end of the file every read comes back empty, as the decoder's do.
class GifReader
{
public:
    explicit GifReader(std::istream& in) : m_in(in) {}

    // The next byte, or -1 at the end.
    int Get() { return m_in.get(); }
    std::size_t Read(unsigned char* buffer, std::size_t size)
    {
        m_in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(m_in.gcount());
    }
    void Skip(std::size_t size) { m_in.ignore(static_cast<std::streamsize>(size)); }

private:
    std::istream& m_in;
};

// How wx's decoder leaves a frame's image data.
enum class FrameEnd
{
    // The decoder goes on reading blocks where its codes stopped.
    Done,
    // What wx's decoder reads differently from one version to another, outside its tables, or fails on (wx 3.2
    // loses the frame's memory when it fails there).
    Refused
};

// Follows the LZW codes of one frame (GIF89a, section 22 and appendix F) exactly as wx's decoder reads them: codes
// are taken from the data sub-blocks a whole sub-block at a time, an empty sub-block or one cut short by the end of
// the file counts as the end code, and the frame ends at the end code or as soon as width x height pixels are
// written, wherever that leaves the stream. Only the length of each code's string is kept, not the pixels.
class GifCodeWalk
{
public:
    GifCodeWalk(GifReader& reader, int rootBits) : m_reader(reader), m_iRootBits(rootBits)
    {
        for (int root = 0; root < (1 << rootBits); ++root)
        {
            m_length[static_cast<std::size_t>(root)] = 1;
        }
    }

    FrameEnd Walk(long long pixels)
    {
        // The decoder's stack holds 4096 + 1 characters; a longer string fails the picture.
        constexpr int StackSize = 4096 + 1;
        const int clear = 1 << m_iRootBits;
        const int end = clear + 1;
        int bits = m_iRootBits + 1;
        int next = clear + 2;
        int last = -1;
        long long written = 0;
        for (;;)
        {
            const int code = NextCode(bits, end);
            if (code < 0)
            {
                return FrameEnd::Refused;
            }
            if (code == end)
            {
                return FrameEnd::Done;
            }
            if (code == clear)
            {
                bits = m_iRootBits + 1;
                next = clear + 2;
                last = -1;
                continue;
            }
            int length = 0;
            if (code < next)
            {
                length = m_length[static_cast<std::size_t>(code)];
            }
            else if (code == next && last != -1)
            {
                // The code being defined: the last string and its own first character.
                length = m_length[static_cast<std::size_t>(last)] + 1;
            }
            else
            {
                // The decoder would follow table entries that were never written.
                return FrameEnd::Refused;
            }
            if (length > StackSize)
            {
                return FrameEnd::Refused;
            }
            if (last != -1)
            {
                if (next > (1 << bits) - 1)
                {
                    // A full table without a clear code: older decoders fail the picture, newer ones keep the table.
                    return FrameEnd::Refused;
                }
                m_length[static_cast<std::size_t>(next)] = m_length[static_cast<std::size_t>(last)] + 1;
                ++next;
                if (next > (1 << bits) - 1 && bits < 12)
                {
                    ++bits;
                }
            }
            written += length;
            if (written >= pixels)
            {
                return FrameEnd::Done;
            }
            last = code;
        }
    }

private:
    // A code of bits bits, least significant bit first; the end code when the data ends; -1 when the file ends where
    // a sub-block's length belongs: wx 3.2's decoder takes the end of the file there for a length of 2^32 - 1 and
    // clears that much of its 256-byte buffer.
    int NextCode(int bits, int end)
    {
        unsigned int code = (m_uLastByte >> (8 - m_iRestBits)) & ((1u << bits) - 1);
        while (bits > m_iRestBits)
        {
            if (m_iRestBytes == 0)
            {
                const int size = m_reader.Get();
                if (size < 0)
                {
                    return -1;
                }
                if (size == 0)
                {
                    return end;
                }
                if (m_reader.Read(m_block.data(), static_cast<std::size_t>(size)) != static_cast<std::size_t>(size))
                {
                    return end;
                }
                m_iRestBytes = size;
                m_iNextByte = 0;
            }
            m_uLastByte = m_block[static_cast<std::size_t>(m_iNextByte++)];
            code += (m_uLastByte & ((1u << (bits - m_iRestBits)) - 1)) << m_iRestBits;
            --m_iRestBytes;
            m_iRestBits += 8;
        }
        m_iRestBits -= bits;
        return static_cast<int>(code);
    }

    GifReader& m_reader;
    int m_iRootBits;
    std::array<unsigned char, 256> m_block{};
    int m_iRestBytes = 0;
    int m_iNextByte = 0;
    int m_iRestBits = 0;
    unsigned int m_uLastByte = 0;
    // The length of each code's string: 1 for the roots, the others as the codes define them.
    std::array<int, 4096 + 1> m_length{};
};
} // namespace

bool CsPictureSize::IsWithinPixelLimit(long long width, long long height)
{
    // Divided, not multiplied: a PNG's 32-bit width and height would overflow the product.
    return width > 0 && height > 0 && width <= MaxPixels / height;
}

bool CsPictureSize::ReadSize(std::istream& in, Format& format, long long& width, long long& height)
{
    format = Format::Unknown;
    std::array<unsigned char, 26> head{};
    in.clear();
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const unsigned char* p = head.data();
    const auto n = static_cast<std::size_t>(in.gcount());
    if (n >= 24 && BigEndian(p, 4) == 0x89504E47u)
    {
        format = Format::Png;
        width = static_cast<long long>(BigEndian(p + 16, 4));
        height = static_cast<long long>(BigEndian(p + 20, 4));
        return true;
    }
    if (n >= 10 && p[0] == 'G' && p[1] == 'I' && p[2] == 'F')
    {
        format = Format::Gif;
        width = static_cast<long long>(LittleEndian(p + 6, 2));
        height = static_cast<long long>(LittleEndian(p + 8, 2));
        return true;
    }
    if (n >= 26 && p[0] == 'B' && p[1] == 'M')
    {
        format = Format::Bmp;
        width = static_cast<std::int32_t>(LittleEndian(p + 18, 4));
        height = static_cast<std::int32_t>(LittleEndian(p + 22, 4));
        width = width < 0 ? -width : width;
        height = height < 0 ? -height : height;
        return true;
    }
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8)
    {
        format = Format::Jpeg;
        return ReadJpegSize(in, width, height);
    }
    if (n >= 8 && ((p[0] == 'I' && p[1] == 'I') || (p[0] == 'M' && p[1] == 'M')))
    {
        format = Format::Tiff;
        return ReadTiffSize(in, p[0] == 'I', width, height);
    }
    return false;
}

CsPictureSize::GifWalk CsPictureSize::WalkGif(std::istream& in, long long limit, GifFrames& counted)
{
    counted = GifFrames();
    in.clear();
    in.seekg(0);
    GifReader reader(in);
    std::array<unsigned char, 13> header{};
    if (reader.Read(header.data(), header.size()) != header.size() || std::memcmp(header.data(), "GIF", 3) != 0)
    {
        return GifWalk::Refused;
    }
    // The decoder reads a version below "89a" as one picture: it stops after the first frame.
    const bool animation = std::memcmp(header.data() + 3, "89a", 3) >= 0;
    const long long screenWidth = static_cast<long long>(LittleEndian(header.data() + 6, 2));
    const long long screenHeight = static_cast<long long>(LittleEndian(header.data() + 8, 2));
    if (!IsWithinPixelLimit(screenWidth, screenHeight))
    {
        return screenWidth > 0 && screenHeight > 0 ? GifWalk::OverLimit : GifWalk::Refused;
    }
    const auto colourTable = [](unsigned char packed) -> std::size_t
    { return (packed & 0x80) != 0 ? 3u * (2u << (packed & 0x07)) : 0u; };
    std::array<unsigned char, 768> table{};
    if (const std::size_t size = colourTable(header[10]); reader.Read(table.data(), size) != size)
    {
        return GifWalk::Refused;
    }
    for (;;)
    {
        const int block = reader.Get();
        if (block < 0 || block == 0x3B)
        {
            return GifWalk::Within;
        }
        if (block == 0x21)
        {
            const int label = reader.Get();
            if (label == 0xF9)
            {
                // The decoder takes the size byte, four bytes and the terminator without looking at them.
                std::array<unsigned char, 6> control{};
                if (reader.Read(control.data(), control.size()) != control.size())
                {
                    return GifWalk::Within;
                }
                continue;
            }
            // Comments and every other extension: sub-blocks up to an empty one.
            for (int size = reader.Get(); size != 0; size = reader.Get())
            {
                if (size < 0)
                {
                    return GifWalk::Within;
                }
                reader.Skip(static_cast<std::size_t>(size));
            }
            continue;
        }
        if (block != 0x2C)
        {
            // Anything else starts no block; the decoder reads on after it.
            continue;
        }
        std::array<unsigned char, 9> descriptor{};
        if (reader.Read(descriptor.data(), descriptor.size()) != descriptor.size())
        {
            return GifWalk::Within;
        }
        const long long left = static_cast<long long>(LittleEndian(descriptor.data(), 2));
        const long long top = static_cast<long long>(LittleEndian(descriptor.data() + 2, 2));
        const long long width = static_cast<long long>(LittleEndian(descriptor.data() + 4, 2));
        const long long height = static_cast<long long>(LittleEndian(descriptor.data() + 6, 2));
        if (width == 0 || height == 0 || left + width > screenWidth || top + height > screenHeight)
        {
            return GifWalk::Refused;
        }
        // The decoder allocates the frame before it reads the frame's data.
        ++counted.frames;
        counted.pixels += width * height;
        if (counted.pixels + counted.frames * GifFrameOverhead > limit)
        {
            return GifWalk::OverLimit;
        }
        if (const std::size_t size = colourTable(descriptor[8]); reader.Read(table.data(), size) != size)
        {
            // wx 3.2's decoder loses the frame it allocated when the picture fails from here on.
            return GifWalk::Refused;
        }
        const int rootBits = reader.Get();
        if (rootBits < 1 || rootBits > 8)
        {
            return GifWalk::Refused;
        }
        switch (GifCodeWalk(reader, rootBits).Walk(width * height))
        {
        case FrameEnd::Done:
            break;
        case FrameEnd::Refused:
            return GifWalk::Refused;
        }
        if (!animation)
        {
            return GifWalk::Within;
        }
    }
}

CsPictureSize::Verdict CsPictureSize::Check(std::istream& in, Format& format)
{
    long long width = 0;
    long long height = 0;
    if (!ReadSize(in, format, width, height))
    {
        return Verdict::Unreadable;
    }
    if (!IsWithinPixelLimit(width, height))
    {
        return width > 0 && height > 0 ? Verdict::TooLarge : Verdict::Unreadable;
    }
    if (format != Format::Gif)
    {
        return Verdict::Decodable;
    }
    GifFrames counted;
    switch (WalkGif(in, MaxPixels, counted))
    {
    case GifWalk::Within:
        return counted.frames > 0 ? Verdict::Decodable : Verdict::Unreadable;
    case GifWalk::OverLimit:
        return Verdict::TooLarge;
    case GifWalk::Refused:
        break;
    }
    return Verdict::Unreadable;
}

CsPictureSize::Verdict CsPictureSize::CheckFile(const std::string& path, Format& format)
{
    format = Format::Unknown;
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return Verdict::Unreadable;
    }
    return Check(in, format);
}
