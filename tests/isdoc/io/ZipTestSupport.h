// SPDX-License-Identifier: MIT
#pragma once

#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Packages made at test time with minizip, including forms a careful writer never makes (repeated names,
// symbolic links, encrypted entries), and byte patches for the damaged ones.
namespace ZipTest
{
struct Entry
{
    Entry(std::string entryName, std::string entryContent, bool isLink = false, std::string entryPassword = "")
        : name(std::move(entryName)), content(std::move(entryContent)), symlink(isLink),
          password(std::move(entryPassword))
    {
    }

    std::string name;
    std::string content;
    // Stored as a symbolic link (UNIX attributes) whose target is the content.
    bool symlink = false;
    // Encrypted with this password (traditional PKWARE encryption) when not empty.
    std::string password;
};

// With stored, the entries are written as they are (method 0), so that their bytes lie in the file as given.
inline bool Write(const std::string& path, const std::vector<Entry>& entries, bool stored = false)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
    {
        return false;
    }
    bool ok = true;
    for (const Entry& entry : entries)
    {
        zip_fileinfo info{};
        const unsigned mode = entry.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        info.external_fa = static_cast<uLong>(mode) << 16;
        const char* password = entry.password.empty() ? nullptr : entry.password.c_str();
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), static_cast<uInt>(entry.content.size()));
        ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, password, crc,
                                           (3u << 8) | 20u, 1u << 11, 0) == ZIP_OK;
        ok =
            ok && zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) == ZIP_OK;
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Other bytes of the same length with the same CRC-32: the first byte turned over, the last four set to undo what
// that did to the CRC-32. The CRC-32 is affine in the message's bits and the last 32 bits move it independently, so
// the change is undone by solving for them (bytes must be at least 8 long).
inline std::string SameCrc(std::string bytes)
{
    const auto crcOf = [](const std::string& text)
    {
        return static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    };
    const std::uint32_t target = crcOf(bytes);
    bytes[0] = static_cast<char>(~bytes[0]);
    const std::size_t tail = bytes.size() - 4;
    const std::uint32_t base = crcOf(bytes);
    // A basis of the 32 bits' moves by leading bit, each with the bits it is made of.
    std::uint32_t slot[32] = {};
    std::uint32_t made[32] = {};
    for (unsigned i = 0; i < 32; ++i)
    {
        std::string flipped = bytes;
        flipped[tail + i / 8] = static_cast<char>(flipped[tail + i / 8] ^ (1u << (i % 8)));
        std::uint32_t move = crcOf(flipped) ^ base;
        std::uint32_t bits = 1u << i;
        for (int bit = 31; bit >= 0 && move != 0; --bit)
        {
            if ((move >> bit & 1u) == 0)
            {
                continue;
            }
            if (slot[bit] == 0)
            {
                slot[bit] = move;
                made[bit] = bits;
                break;
            }
            move ^= slot[bit];
            bits ^= made[bit];
        }
    }
    std::uint32_t wanted = base ^ target;
    std::uint32_t flips = 0;
    for (int bit = 31; bit >= 0; --bit)
    {
        if ((wanted >> bit & 1u) != 0 && slot[bit] != 0)
        {
            wanted ^= slot[bit];
            flips ^= made[bit];
        }
    }
    for (unsigned i = 0; i < 32; ++i)
    {
        if ((flips >> i & 1u) != 0)
        {
            bytes[tail + i / 8] = static_cast<char>(bytes[tail + i / 8] ^ (1u << (i % 8)));
        }
    }
    return bytes;
}

// Writes to into the file at path where from lies (the first place), in place: the same file, the same length.
inline bool ReplaceInPlace(const std::string& path, const std::string& from, const std::string& to)
{
    const std::size_t at = ReadBytes(path).find(from);
    if (at == std::string::npos)
    {
        return false;
    }
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(to.data(), static_cast<std::streamsize>(to.size()));
    return static_cast<bool>(file);
}

// Sets the uncompressed size of the first entry, in its local header and in the central directory (ZIP
// application note 4.3.7 and 4.3.12), to size: the stream then holds more than the entry declares.
inline void PatchFirstUncompressedSize(const std::string& path, std::uint32_t size)
{
    std::string bytes = ReadBytes(path);
    auto patch = [&](const char* signature, std::size_t offset)
    {
        const std::size_t at = bytes.find(std::string(signature, 4));
        if (at != std::string::npos)
        {
            for (int i = 0; i < 4; ++i)
            {
                bytes[at + offset + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
            }
        }
    };
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    WriteBytes(path, bytes);
}
} // namespace ZipTest
